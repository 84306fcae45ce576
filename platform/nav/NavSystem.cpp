#include "platform/nav/NavSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/nav/NavMath.h"
#include "platform/nav/NavObstacle.h"

namespace platform {

using namespace navmath;

namespace {

NavSystem* g_pKit = nullptr;
std::mutex g_KitLifeLock;

// Heap blocks are linked so that destroying the kit gives back what was left.
struct HeapBlock {
    HeapBlock* prev;
    HeapBlock* next;
};
static_assert(sizeof(HeapBlock) == 16);
HeapBlock g_HeapList = {&g_HeapList, &g_HeapList};

class StandardOutputLog final : public INavLog {
public:
    void Write(const char* line) override {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

constexpr NavQueryFilter kDefaultFilter = {0, 0xFFFFFFFFu, ~kNavDisabledAreaBit, -1, -1, false, 0.0f, 0.0f};

} // namespace

const NavQueryFilter& NavDefaultFilter() { return kDefaultFilter; }

INavLog* NavStandardOutputLog() {
    static StandardOutputLog s_log;
    return &s_log;
}

bool NavFilterMatches(const NavQueryFilter& filter, uint32_t obstacleFlags) {
    return filter.mode == 0 ? (obstacleFlags & filter.blockingMask) != 0
                            : (obstacleFlags & filter.blockingMask) == filter.blockingMask;
}

bool NavSearchRefuses(const NavQueryFilter& filter, const NavPolygon& p) {
    if (NavFilterExcludes(filter, p) || NavFilterBlocks(filter, p)) return true;
    return p.obstaclePenalty >= 15 && NavFilterMatches(filter, p.obstacleFlags);
}

NavVec3 NavMeshSpace::ToLocal(const NavVec3& world) const { return Multiply(worldToLocal, Sub(world, translation)); }
NavVec3 NavMeshSpace::ToWorld(const NavVec3& local) const { return Add(Multiply(localToWorld, local), translation); }
NavVec3 NavMeshSpace::DirectionToWorld(const NavVec3& local) const { return Multiply(localToWorld, local); }

// ---- life ----------------------------------------------------------------------------------------

NavSystem::NavSystem(const NavStartParameters& parameters) : m_Parameters(parameters), m_pLog(&m_DefaultLog) {}

NavSystem::~NavSystem() = default;

bool NavSystem::Start(const NavStartParameters& parameters) {
    std::lock_guard<std::mutex> guard(g_KitLifeLock);
    if (g_pKit != nullptr || parameters.upAxis != 2 || !(parameters.scale > 0.0f) || !std::isfinite(parameters.scale))
        return false;
    g_pKit = new NavSystem(parameters);
    return true;
}

NavSystem* NavSystem::Get() { return g_pKit; }

void NavSystem::Destroy() {
    std::lock_guard<std::mutex> guard(g_KitLifeLock);
    NavSystem* kit = g_pKit;
    if (kit == nullptr) return;
    {
        NavLockScope lock(kit);
        kit->Stop();
        kit->DestroyDefaultWorldSpace();
        for (NavPathTask* task : kit->m_aTasks) kit->Release(task);
        kit->m_aTasks.clear();
        for (NavObstacle* obstacle : kit->m_aObstacles) {
            if (obstacle->handle != nullptr) obstacle->handle->target = nullptr;
            kit->HeapDelete(obstacle);
        }
        kit->m_aObstacles.clear();
        const int64_t live = kit->m_nLiveBlocks.load();
        if (live != 0) {
            const std::string line = "navigation kit: " + std::to_string(live) + " heap blocks still live at shutdown";
            kit->m_pLog->Write(line.c_str());
        }
    }
    g_pKit = nullptr;
    // Give the heap back: blocks still held (handles nobody released) go with it.
    HeapBlock* b = g_HeapList.next;
    while (b != &g_HeapList) {
        HeapBlock* next = b->next;
        std::free(b);
        b = next;
    }
    g_HeapList.prev = g_HeapList.next = &g_HeapList;
    delete kit;
}

bool NavSystem::RegisterPathPlanner() {
    NavLockScope lock(this);
    m_bPlannerRegistered = true;
    return true;
}

void NavSystem::Stop() {
    NavLockScope lock(this);
    m_bRunning = false;
}

void* NavSystem::HeapAllocate(size_t size) {
    auto* b = static_cast<HeapBlock*>(std::malloc(sizeof(HeapBlock) + size));
    if (b == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(m_HeapLock);
    b->next = &g_HeapList;
    b->prev = g_HeapList.prev;
    g_HeapList.prev->next = b;
    g_HeapList.prev = b;
    m_nLiveBlocks.fetch_add(1);
    return b + 1;
}

void NavSystem::HeapFree(void* block) {
    if (block == nullptr) return;
    HeapBlock* b = static_cast<HeapBlock*>(block) - 1;
    {
        std::lock_guard<std::mutex> guard(m_HeapLock);
        b->prev->next = b->next;
        b->next->prev = b->prev;
        m_nLiveBlocks.fetch_sub(1);
    }
    std::free(b);
}

// ---- world space and navmeshes -------------------------------------------------------------------

NavWorldSpace* NavSystem::CreateDefaultWorldSpace() {
    NavLockScope lock(this);
    if (!m_pWorld) m_pWorld = std::make_unique<NavWorldSpace>();
    return m_pWorld.get();
}

void NavSystem::DestroyDefaultWorldSpace() {
    NavLockScope lock(this);
    if (!m_pWorld) return;
    while (!m_pWorld->spaces.empty()) RemoveNavMesh(m_pWorld->spaces.back());
    m_pWorld.reset();
}

namespace {

void BuildGraph(NavGraph& g, NavGraphDescription& d) {
    g.vertices = std::move(d.vertices);
    const uint32_t n = uint32_t(d.polygons.size());
    g.polygons.resize(n);
    size_t cornerCount = 0;
    for (const auto& p : d.polygons) cornerCount += p.corners.size();
    g.corners.resize(cornerCount);
    g.neighbours.resize(cornerCount);
    // Links grouped by their from polygon; both-way links give two.
    std::vector<std::pair<uint32_t, NavGraphLink>> directed;
    for (const auto& l : d.links) {
        directed.push_back({l.from, {l.to, l.start, l.end, Distance(l.start, l.end)}});
        if (l.flags & kNavLinkBothWays) directed.push_back({l.to, {l.from, l.end, l.start, Distance(l.start, l.end)}});
    }
    std::stable_sort(directed.begin(), directed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    g.links.clear();
    for (auto& e : directed) g.links.push_back(e.second);

    size_t corner = 0, link = 0;
    g.boundsMin = {1e30f, 1e30f, 1e30f};
    g.boundsMax = {-1e30f, -1e30f, -1e30f};
    for (uint32_t i = 0; i < n; ++i) {
        const auto& src = d.polygons[i];
        NavPolygon& p = g.polygons[i];
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        p.graph = &g;
        p.corners = g.corners.data() + corner;
        p.neighbours = g.neighbours.data() + corner;
        p.vertexCount = uint32_t(src.corners.size());
        p.normalVertex = src.normalVertex;
        p.areaFlags = src.areaFlags;
        p.areaCostClass = src.costClass;
        p.obstaclePenalty = 1;
        p.graphIndex = g.index;
        p.index = i;
        p.boundsMin = {1e30f, 1e30f, 1e30f};
        p.boundsMax = {-1e30f, -1e30f, -1e30f};
        for (size_t k = 0; k < src.corners.size(); ++k) {
            g.corners[corner + k] = src.corners[k];
            g.neighbours[corner + k] = src.neighbours[k] >= 0 ? &g.polygons[size_t(src.neighbours[k])] : nullptr;
            p.boundsMin = Min(p.boundsMin, g.vertices[src.corners[k]]);
            p.boundsMax = Max(p.boundsMax, g.vertices[src.corners[k]]);
        }
        corner += src.corners.size();
        p.firstLink = uint32_t(link);
        while (link < directed.size() && directed[link].first == i) ++link;
        p.linkCount = uint32_t(link) - p.firstLink;
        g.boundsMin = Min(g.boundsMin, p.boundsMin);
        g.boundsMax = Max(g.boundsMax, p.boundsMax);
    }
    // Polygons around each vertex.
    g.fanStart.assign(g.vertices.size() + 1, 0);
    for (uint32_t v : g.corners) ++g.fanStart[v + 1];
    for (size_t v = 0; v < g.vertices.size(); ++v) g.fanStart[v + 1] += g.fanStart[v];
    g.fanPolygons.resize(g.corners.size());
    {
        std::vector<uint32_t> fill(g.fanStart.begin(), g.fanStart.end() - 1);
        for (uint32_t i = 0; i < n; ++i) {
            const NavPolygon& p = g.polygons[i];
            for (uint32_t k = 0; k < p.vertexCount; ++k) g.fanPolygons[fill[p.corners[k]]++] = i;
        }
    }
    // Connected components over the edges, then groups of components joined by links.
    std::vector<uint32_t> stack;
    std::vector<uint8_t> seen(n, 0);
    uint32_t components = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (seen[i]) continue;
        seen[i] = 1;
        stack.push_back(i);
        while (!stack.empty()) {
            NavPolygon& p = g.polygons[stack.back()];
            stack.pop_back();
            p.component = components;
            for (uint32_t k = 0; k < p.vertexCount; ++k) {
                NavPolygon* q = p.neighbours[k];
                if (q != nullptr && !seen[q->index]) {
                    seen[q->index] = 1;
                    stack.push_back(q->index);
                }
            }
        }
        ++components;
    }
    g.componentCount = components;
    g.componentGroup.resize(components);
    for (uint32_t c = 0; c < components; ++c) g.componentGroup[c] = c;
    auto find = [&](uint32_t c) {
        while (g.componentGroup[c] != c) c = g.componentGroup[c] = g.componentGroup[g.componentGroup[c]];
        return c;
    };
    for (const auto& e : directed) {
        const uint32_t a = find(g.polygons[e.first].component), b = find(g.polygons[e.second.to].component);
        if (a != b) g.componentGroup[std::max(a, b)] = std::min(a, b);
    }
    for (uint32_t c = 0; c < components; ++c) g.componentGroup[c] = find(c);
    // Grid of about two polygons a cell.
    const float w = std::max(g.boundsMax.x - g.boundsMin.x, 0.01f), h = std::max(g.boundsMax.y - g.boundsMin.y, 0.01f);
    const float target = std::max(1.0f, float(n) / 2.0f);
    g.cellSize = std::max(std::sqrt(w * h / target), 0.05f);
    g.cellsX = std::min<uint32_t>(uint32_t(w / g.cellSize) + 1, 4096);
    g.cellsY = std::min<uint32_t>(uint32_t(h / g.cellSize) + 1, 4096);
    g.cellSize = std::max(w / float(g.cellsX), h / float(g.cellsY)) * 1.0001f;
    g.gridX = g.boundsMin.x;
    g.gridY = g.boundsMin.y;
    auto cellRange = [&](const NavPolygon& p, uint32_t& x0, uint32_t& x1, uint32_t& y0, uint32_t& y1) {
        x0 = std::min(uint32_t(std::max(0.0f, (p.boundsMin.x - g.gridX) / g.cellSize)), g.cellsX - 1);
        x1 = std::min(uint32_t(std::max(0.0f, (p.boundsMax.x - g.gridX) / g.cellSize)), g.cellsX - 1);
        y0 = std::min(uint32_t(std::max(0.0f, (p.boundsMin.y - g.gridY) / g.cellSize)), g.cellsY - 1);
        y1 = std::min(uint32_t(std::max(0.0f, (p.boundsMax.y - g.gridY) / g.cellSize)), g.cellsY - 1);
    };
    g.cellStart.assign(size_t(g.cellsX) * g.cellsY + 1, 0);
    for (const NavPolygon& p : g.polygons) {
        uint32_t x0, x1, y0, y1;
        cellRange(p, x0, x1, y0, y1);
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x) ++g.cellStart[size_t(y) * g.cellsX + x + 1];
    }
    for (size_t c = 0; c + 1 < g.cellStart.size(); ++c) g.cellStart[c + 1] += g.cellStart[c];
    g.cellPolygons.resize(g.cellStart.back());
    {
        std::vector<uint32_t> fill(g.cellStart.begin(), g.cellStart.end() - 1);
        for (const NavPolygon& p : g.polygons) {
            uint32_t x0, x1, y0, y1;
            cellRange(p, x0, x1, y0, y1);
            for (uint32_t y = y0; y <= y1; ++y)
                for (uint32_t x = x0; x <= x1; ++x) g.cellPolygons[fill[size_t(y) * g.cellsX + x]++] = p.index;
        }
    }
    g.queryMark.assign(n, 0);
    g.searchNodes.assign(n, NavGraph::SearchNode{});
    g.searchHeap.reserve(64);
}

} // namespace

NavMeshSpace* NavSystem::AddNavMesh(const void* data, size_t size, const NavVec3& translation, const float rotationWXYZ[4]) {
    NavMeshDescription mesh;
    std::string error;
    if (!ReadNavMeshData(data, size, &mesh, &error)) {
        const std::string line = "navigation kit: navmesh refused: " + error;
        NavLockScope lock(this);
        m_pLog->Write(line.c_str());
        return nullptr;
    }
    float q[4] = {rotationWXYZ[0], rotationWXYZ[1], rotationWXYZ[2], rotationWXYZ[3]};
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(len > 1e-6f) || !std::isfinite(len) || !std::isfinite(translation.x) || !std::isfinite(translation.y) ||
        !std::isfinite(translation.z)) {
        NavLockScope lock(this);
        m_pLog->Write("navigation kit: navmesh refused: transform is not usable");
        return nullptr;
    }
    auto space = std::make_unique<NavMeshSpace>();
    for (float& c : q) c /= len;
    std::memcpy(space->rotation, q, sizeof q);
    space->translation = translation;
    QuaternionToMatrix(q, space->localToWorld);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) space->worldToLocal[r][c] = space->localToWorld[c][r];
    NavVec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < mesh.graphs.size(); ++i) {
        auto graph = std::make_unique<NavGraph>();
        graph->space = space.get();
        graph->index = uint32_t(i);
        BuildGraph(*graph, mesh.graphs[i]);
        for (int corner = 0; corner < 8; ++corner) {
            const NavVec3 c{(corner & 1) ? graph->boundsMax.x : graph->boundsMin.x,
                            (corner & 2) ? graph->boundsMax.y : graph->boundsMin.y,
                            (corner & 4) ? graph->boundsMax.z : graph->boundsMin.z};
            lo = Min(lo, space->ToWorld(c));
            hi = Max(hi, space->ToWorld(c));
        }
        space->graphs.push_back(std::move(graph));
    }
    space->worldMin = lo;
    space->worldMax = hi;
    NavLockScope lock(this);
    if (!m_pWorld) return nullptr;
    m_pWorld->spaces.push_back(space.get());
    return space.release();
}

void NavSystem::ReleaseSpaceHolders(NavMeshSpace* space) {
    for (auto& g : space->graphs) {
        for (NavPolygon& p : g->polygons) {
            if (p.holder != nullptr) {
                p.holder->polygon = nullptr;
                p.holder = nullptr;
            }
        }
    }
}

void NavSystem::RemoveNavMesh(NavMeshSpace* space) {
    if (space == nullptr) return;
    NavLockScope lock(this);
    if (!m_pWorld) return;
    auto it = std::find(m_pWorld->spaces.begin(), m_pWorld->spaces.end(), space);
    if (it == m_pWorld->spaces.end()) return;
    m_pWorld->spaces.erase(it);
    ReleaseSpaceHolders(space);
    delete space;
}

// ---- handles -------------------------------------------------------------------------------------

NavPolygonRef NavSystem::MakeRef(NavPolygon* polygon) {
    if (polygon == nullptr) return {};
    NavLockScope lock(this);
    if (polygon->holder == nullptr) {
        auto* holder = HeapNew<NavPolygonHolder>(NavPolygonHolder{polygon, 0});
        if (holder == nullptr) return {};
        polygon->holder = holder;
    }
    ++polygon->holder->count;
    return {polygon->holder, polygon->graph->space};
}

void NavSystem::CopyRef(NavPolygonRef& to, const NavPolygonRef& from) {
    NavLockScope lock(this);
    if (from.holder != nullptr) ++from.holder->count;
    to = from;
}

void NavSystem::ReleaseRef(NavPolygonRef& ref) {
    if (ref.holder == nullptr) {
        ref.space = nullptr;
        return;
    }
    NavLockScope lock(this);
    NavPolygonHolder* holder = ref.holder;
    if (--holder->count == 0) {
        if (holder->polygon != nullptr) holder->polygon->holder = nullptr;
        HeapDelete(holder);
    }
    ref = {};
}

bool NavSystem::IsValid(const NavPolygonRef& ref) {
    NavLockScope lock(this);
    return ref.holder != nullptr && ref.holder->polygon != nullptr;
}

NavPolygon* NavSystem::GetPolygon(const NavPolygonRef& ref) {
    NavLockScope lock(this);
    return ref.holder != nullptr ? ref.holder->polygon : nullptr;
}

// ---- counted objects -----------------------------------------------------------------------------

void NavSystem::AddRef(NavObject* object) {
    if (object == nullptr) return;
    NavLockScope lock(this);
    ++object->refCount;
}

void NavSystem::Release(NavObject* object) {
    if (object == nullptr) return;
    NavLockScope lock(this);
    if (--object->refCount == 0) DeleteObject(object);
}

void NavSystem::DeleteObject(NavObject* object) {
    if (object->kind == 1) {
        auto* path = static_cast<NavPath*>(object);
        for (NavPathSegment& s : path->segments) ReleaseRef(s.polygon);
        HeapDelete(path);
    } else {
        auto* task = static_cast<NavPathTask*>(object);
        ReleaseRef(task->start);
        ReleaseRef(task->goal);
        if (task->result != nullptr) Release(task->result);
        HeapDelete(task);
    }
}

NavPathTask* NavSystem::CreatePathTask(const NavPolygonRef& start, const NavVec3& startWorld, const NavPolygonRef& goal,
                                       const NavVec3& goalWorld, const NavQueryFilter& filter,
                                       const NavPathOptions& options) {
    NavLockScope lock(this);
    auto* task = HeapNew<NavPathTask>();
    if (task == nullptr) return nullptr;
    task->refCount = 2; // the caller's and the kit's
    task->state = kNavTaskWaiting;
    task->kind = 2;
    CopyRef(task->start, start);
    CopyRef(task->goal, goal);
    task->startPosition = startWorld;
    task->goalPosition = goalWorld;
    task->filter = filter;
    task->options = options;
    m_aTasks.push_back(task);
    return task;
}

void NavSystem::Update(float) {
    NavLockScope lock(this);
    if (!m_bRunning) return;
    ApplyObstacles();
    std::vector<NavPathTask*> tasks;
    tasks.swap(m_aTasks);
    for (NavPathTask* task : tasks) {
        NavPolygon* start = GetPolygon(task->start);
        NavPolygon* goal = GetPolygon(task->goal);
        if (start != nullptr && goal != nullptr)
            task->result = FindPath(start, task->startPosition, goal, task->goalPosition, task->filter, task->options);
        task->state = kNavTaskFinished;
        Release(task);
    }
}

uint16_t NavSystem::BeginWalk() {
    NavLockScope lock(this);
    if (m_nWalkStamp == 0xFFFF) {
        if (m_pWorld) {
            for (NavMeshSpace* space : m_pWorld->spaces)
                for (auto& g : space->graphs)
                    for (NavPolygon& p : g->polygons) p.visitStamp = 0;
        }
        m_nWalkStamp = 0;
    }
    m_bWalkBusy = true;
    return ++m_nWalkStamp;
}

bool NavSystem::ComponentsLinked(const NavGraph* graph, uint32_t a, uint32_t b, const NavQueryFilter&) {
    if (graph == nullptr || a >= graph->componentCount || b >= graph->componentCount) return false;
    return graph->componentGroup[a] == graph->componentGroup[b];
}

} // namespace platform
