#pragma once
// The navigation kit: our own navmesh runtime.
//
// One NavSystem exists per process (NavSystem::Start, NavSystem::Get). Its one re-entrant lock
// guards every read or write of navmesh data, every polygon-handle copy and release and every
// query: callers take it around each use (Lock/Unlock or NavLockScope), from any thread. The
// kit's small records (polygon holders, paths, path tasks, obstacles) come from the kit's own
// heap, which has a lock of its own and reports blocks still live when the kit is destroyed.
//
// Navmeshes (NAVP data, NavMeshFormat.h) are added to the default world space under a transform
// (a translation and a unit rotation quaternion, rotating column vectors: world = R·local + t).
// Each added navmesh is a mesh space of up to 32 graphs; a polygon belongs to one graph and its
// vertices are in its mesh space's local frame, counter-clockwise seen from above (+z).
//
// Polygon handles (NavPolygonRef) are counted: a holder record shared by all handles of one
// polygon keeps the polygon pointer and the count, and the polygon points back at its holder.
// Removing a navmesh clears the polygon pointer of every holder of its polygons, so its
// handles stay safe to hold, copy and release but test invalid.
//
// Path searches are A* over the polygons of one graph (and its off-mesh links) under a
// NavQueryFilter; asynchronous path tasks are searched by Update, which first applies the box
// obstacles created, removed or changed since the last Update. An obstacle marks every polygon
// its box touches: the polygon's obstacle flags are the OR of the blockage masks of the
// obstacles on it, its obstacle penalty the largest of their penalties (a 4-bit value: 15 only
// for penalties of 15, else rounded and at most 14), and its impassable mark is set when one of
// them blocks every mask at the highest penalty.
//
// Filters (NavQueryFilter): a polygon is excluded when its area flags are non-zero and share no
// bit with the allowed-area mask; the filter matches obstacle flags F when (mode 0) F shares a
// bit with the blocking mask, or (other modes) F holds every bit of it; a polygon is blocked by
// the filter when it has the blocked-by-flags mark and the filter matches its obstacle flags.
// A search does not enter excluded, blocked or obstacle-blocked polygons (obstacle penalty 15
// with matching flags); it costs each polygon's stretch by its distance times its cost: the
// larger of its area cost class and (when the filter matches its obstacle flags) its obstacle
// penalty. A cost limit (when used) bounds the found path's cost; a search limit above 0
// bounds how far (in cost) the search explores.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/nav/NavMeshFormat.h"
#include "platform/os/RecursiveMutex.h"

namespace platform {

struct NavGraph;
struct NavMeshSpace;
struct NavPolygonHolder;
class NavSystem;

// ---- filters -------------------------------------------------------------------------------------

struct NavQueryFilter {
    int32_t mode;
    uint32_t blockingMask;
    uint32_t allowedAreaMask;
    int32_t reserved0;
    int32_t reserved1;
    bool useCostLimit;
    float costLimit;
    float searchLimit;
};
static_assert(sizeof(NavQueryFilter) == 32);

// Mode 0, blocking mask all ones, allowed areas all but the disabled-area bit 28.
const NavQueryFilter& NavDefaultFilter();

inline constexpr uint32_t kNavDisabledAreaBit = 1u << 28;

// ---- polygons ------------------------------------------------------------------------------------

struct NavPolygon {
    NavGraph* graph;
    const uint32_t* corners;       // vertex indices into the graph's vertices
    NavPolygon* const* neighbours; // one per edge i (vertex i to i+1), null on a boundary edge
    NavPolygonHolder* holder;      // the holder of this polygon's handles, null when none
    NavPolygon* searchParent;      // scratch of the current walk
    uint32_t areaFlags;
    uint32_t obstacleFlags;
    uint32_t vertexCount : 7;
    uint32_t normalVertex : 7;
    uint32_t obstaclePenalty : 4;
    uint32_t areaCostClass : 4;
    uint32_t blockedByFlags : 1;
    uint32_t impassable : 1;
    uint32_t graphIndex : 5;
    uint32_t component : 18;
    uint32_t visitStamp : 16;
    uint32_t index;     // in its graph
    uint32_t firstLink; // outgoing off-mesh links in the graph's link array
    uint32_t linkCount;
    NavVec3 boundsMin, boundsMax; // local

    inline const NavVec3& Vertex(uint32_t i) const;
    NavPolygon* Neighbour(uint32_t i) const { return neighbours[i]; }
    // The larger of the obstacle penalty and the area cost class, 1 to 15.
    uint32_t Cost() const { return obstaclePenalty > areaCostClass ? obstaclePenalty : areaCostClass; }
};

bool NavFilterMatches(const NavQueryFilter& filter, uint32_t obstacleFlags);
inline bool NavFilterExcludes(const NavQueryFilter& filter, const NavPolygon& p) {
    return p.areaFlags != 0 && (p.areaFlags & filter.allowedAreaMask) == 0;
}
inline bool NavFilterBlocks(const NavQueryFilter& filter, const NavPolygon& p) {
    return p.blockedByFlags && NavFilterMatches(filter, p.obstacleFlags);
}
// Excluded, blocked by the filter, or under a matching obstacle of penalty 15.
bool NavSearchRefuses(const NavQueryFilter& filter, const NavPolygon& p);

struct NavPolygonHolder {
    NavPolygon* polygon;
    uint32_t count;
};

// A counted polygon handle. Plain data: copy and release it through NavSystem.
struct NavPolygonRef {
    NavPolygonHolder* holder = nullptr;
    NavMeshSpace* space = nullptr;
};

struct NavGraphLink {
    uint32_t to;
    NavVec3 start, end;
    float length;
};

struct NavGraph {
    NavMeshSpace* space = nullptr;
    uint32_t index = 0;
    std::vector<NavVec3> vertices;
    std::vector<NavPolygon> polygons;
    std::vector<uint32_t> corners;
    std::vector<NavPolygon*> neighbours;
    std::vector<uint32_t> fanStart, fanPolygons; // polygons around each vertex
    std::vector<NavGraphLink> links;             // directed, grouped by their from polygon
    uint32_t componentCount = 0;
    std::vector<uint32_t> componentGroup; // components joined by links share a group
    NavVec3 boundsMin{}, boundsMax{};
    // Uniform grid over the polygons' bounds in x and y.
    float gridX = 0, gridY = 0, cellSize = 1;
    uint32_t cellsX = 1, cellsY = 1;
    std::vector<uint32_t> cellStart, cellPolygons;
    // Query and search scratch, used under the kit lock.
    std::vector<uint32_t> queryMark;
    uint32_t queryStamp = 0;
    struct SearchNode {
        float g, f;
        int32_t parent;
        int32_t viaLink;
        uint32_t stamp;
        int32_t heapIndex;
        NavVec3 position;
    };
    std::vector<SearchNode> searchNodes;
    std::vector<uint32_t> searchHeap;
    uint32_t searchStamp = 0;
};

inline const NavVec3& NavPolygon::Vertex(uint32_t i) const { return graph->vertices[corners[i]]; }

// A navmesh in the world: its graphs and its transform.
struct NavMeshSpace {
    std::vector<std::unique_ptr<NavGraph>> graphs;
    NavVec3 translation{};
    float rotation[4]{1, 0, 0, 0}; // w, x, y, z
    float localToWorld[3][3]{};   // world = localToWorld · local + translation
    float worldToLocal[3][3]{};   // local = worldToLocal · (world - translation)
    NavVec3 worldMin{}, worldMax{};
    bool obstaclesDirty = true;

    NavVec3 ToLocal(const NavVec3& world) const;
    NavVec3 ToWorld(const NavVec3& local) const;
    NavVec3 DirectionToWorld(const NavVec3& local) const;
};

struct NavWorldSpace {
    std::vector<NavMeshSpace*> spaces;
};

// ---- paths and tasks -----------------------------------------------------------------------------

// Counted kit objects: a 24-bit count and a 4-bit state, changed under the kit lock.
struct NavObject {
    uint32_t refCount : 24;
    uint32_t state : 4;
    uint32_t kind : 4;
};

inline constexpr uint8_t kNavSegmentNavmesh = 0;
inline constexpr uint8_t kNavSegmentLink = 1;

struct NavPathSegment {
    uint8_t kind;
    NavVec3 start, end; // world
    NavPolygonRef polygon;
};

struct NavPath : NavObject {
    std::vector<NavPathSegment> segments;
};

// Options of a search: straighten 1 pulls the path taut across the polygon edges (else it runs
// through the middles of the crossed edges); the other two bytes are kept for later and are 0.
struct NavPathOptions {
    uint8_t straighten = 1;
    uint8_t reserved0 = 0;
    uint8_t reserved1 = 0;
};

inline constexpr uint32_t kNavTaskWaiting = 0;
inline constexpr uint32_t kNavTaskFinished = 2;

struct NavPathTask : NavObject {
    NavPolygonRef start, goal;
    NavVec3 startPosition, goalPosition;
    NavQueryFilter filter;
    NavPathOptions options;
    NavPath* result = nullptr; // counted; null when no path
};

// ---- obstacles -----------------------------------------------------------------------------------

// The parameter block of a box obstacle: 32 bytes.
struct NavObstacleParams {
    int32_t first = -1;
    int32_t kind = 0;
    float penalty = 15.0f;
    uint32_t blockageMask = 0xFFFFFFFF;
    uint8_t reserved[16]{};
};
static_assert(sizeof(NavObstacleParams) == 32);

struct NavObstacle;

// The kit's handle record of an obstacle: counted; its target is cleared when the obstacle is
// removed.
struct NavObstacleHandle {
    NavObstacle* target;
    uint32_t count;
};

// ---- the log -------------------------------------------------------------------------------------

class INavLog {
public:
    virtual ~INavLog() = default;
    virtual void Write(const char* line) = 0;
};

// A log that writes each line to standard output.
INavLog* NavStandardOutputLog();

// ---- the kit -------------------------------------------------------------------------------------

struct NavStartParameters {
    float scale = 2.0f;  // the kit's length scale; walk tolerances grow with it
    int32_t upAxis = 2;  // 2: +Z, the only axis the kit supports
    bool reserved = false;
};

class NavSystem {
public:
    // Starts the process's kit (false when one runs already or the parameters are not
    // supported); Get returns it, Destroy ends it.
    static bool Start(const NavStartParameters& parameters);
    static NavSystem* Get();
    // Destroys the kit: frees its world space, reports live heap blocks to its log and clears
    // the global pointer.
    static void Destroy();

    void Lock() { m_Lock.Lock(); }
    void Unlock() { m_Lock.Unlock(); }
    RecursiveMutex& GetLock() { return m_Lock; }

    const NavStartParameters& GetStartParameters() const { return m_Parameters; }
    bool IsRunning() const { return m_bRunning; }
    bool RegisterPathPlanner();
    // Stops the kit's work: no more updates run.
    void Stop();

    void SetLog(INavLog* log) { m_pLog = log; }
    bool UsesDefaultLog() const { return m_pLog == &m_DefaultLog; }
    INavLog* GetLog() const { return m_pLog; }

    // Live heap blocks (holders, paths, tasks, obstacles).
    int64_t GetLiveHeapBlocks() const { return m_nLiveBlocks.load(); }

    // Under the lock.
    NavWorldSpace* CreateDefaultWorldSpace();
    void DestroyDefaultWorldSpace();
    NavWorldSpace* GetDefaultWorldSpace() { return m_pWorld.get(); }

    // Adds NAVP data (copied into the kit's own records) under a transform; null when the data
    // is not valid NAVP, with the reason in the log.
    NavMeshSpace* AddNavMesh(const void* data, size_t size, const NavVec3& translation, const float rotationWXYZ[4]);
    void RemoveNavMesh(NavMeshSpace* space);

    // Applies obstacle changes, then searches the waiting path tasks.
    void Update(float seconds);

    // Handles (each takes the lock).
    NavPolygonRef MakeRef(NavPolygon* polygon);
    void CopyRef(NavPolygonRef& to, const NavPolygonRef& from);
    void ReleaseRef(NavPolygonRef& ref);
    bool IsValid(const NavPolygonRef& ref);
    NavPolygon* GetPolygon(const NavPolygonRef& ref);

    // Queries; callers hold the lock while they use the polygons returned.
    // Up to max polygons whose bounds lie within radius of the world position, nearest bounds
    // first: from the graph given, or from the whole world space without one.
    uint32_t FindCandidates(const NavVec3& world, float radius, NavGraph* graph, NavPolygon** out, uint32_t max);
    // The first navmesh point on the world segment and its polygon.
    bool SegmentQuery(const NavVec3& from, const NavVec3& to, NavVec3* hit, NavPolygon** polygon);
    // Whether no navmesh boundary (an edge without a passable neighbour) lies within radius of a
    // point on the polygon (world). When not clear: the point on the polygon and the nearest
    // boundary point (world).
    bool ClearanceTest(NavPolygon* polygon, const NavVec3& world, float radius, const NavQueryFilter& filter,
                       NavVec3* onPolygon, NavVec3* boundary);
    // Whether the straight line from a point in one polygon to a point in another (local frame
    // of their mesh space) stays on polygons that the filter lets through; crossed, when given,
    // receives the polygons passed in order (the first and, on success, the last included).
    bool CorridorTest(NavPolygon* from, const NavVec3& start, NavPolygon* to, const NavVec3& end,
                      const NavQueryFilter& filter, std::vector<NavPolygon*>* crossed);
    // The polygons around the polygon's corner vertex (itself included).
    uint32_t VertexFan(const NavPolygon* polygon, uint32_t corner, NavPolygon** out, uint32_t max);
    // The closest point of the polygon to a local point; edge: the edge it lies on, -1 inside.
    NavVec3 ClosestPointOnPolygon(const NavPolygon* polygon, const NavVec3& local, int32_t* edge);
    // The local point projected onto the polygon's plane along its dominant normal axis, then
    // clamped into the polygon; edge: the edge it was clamped to, -1 when inside.
    NavVec3 ProjectOntoPolygon(const NavPolygon* polygon, const NavVec3& local, int32_t* edge);
    // Whether two components of a graph are joined (by off-mesh links).
    bool ComponentsLinked(const NavGraph* graph, uint32_t a, uint32_t b, const NavQueryFilter& filter);

    // Walks: a new visit stamp (stamps are cleared when the counter wraps) and the busy flag.
    uint16_t BeginWalk();
    void EndWalk() { m_bWalkBusy = false; }
    bool IsWalkBusy() const { return m_bWalkBusy; }

    // Searches (world positions). FindPath gives a path with count 1 or null; a task starts
    // with count 1 for the caller, and the kit keeps its own until Update has searched it.
    NavPath* FindPath(NavPolygon* start, const NavVec3& startWorld, NavPolygon* goal, const NavVec3& goalWorld,
                      const NavQueryFilter& filter, const NavPathOptions& options);
    NavPathTask* CreatePathTask(const NavPolygonRef& start, const NavVec3& startWorld, const NavPolygonRef& goal,
                                const NavVec3& goalWorld, const NavQueryFilter& filter, const NavPathOptions& options);
    void AddRef(NavObject* object);
    void Release(NavObject* object);

    // Obstacles: boxes (full extents) from the next Update on. Create gives a handle with count
    // 1, or null when the box is not usable (non-finite values, no world space).
    NavObstacleHandle* CreateBoxObstacle(const NavVec3& centre, const float rotationWXYZ[4], const NavVec3& extents,
                                         const NavObstacleParams& params);
    void RemoveBoxObstacle(NavObstacleHandle* handle);
    bool IsObstacleLive(const NavObstacleHandle* handle);
    void CopyObstacleHandle(NavObstacleHandle* handle);
    void ReleaseObstacleHandle(NavObstacleHandle* handle);
    bool SetObstaclePenalty(NavObstacleHandle* handle, float penalty);
    bool GetObstacleParams(const NavObstacleHandle* handle, NavObstacleParams* out);
    // The box as created: centre, rotation (w, x, y, z) and full extents.
    bool GetObstacleBox(const NavObstacleHandle* handle, NavVec3* centre, float rotationWXYZ[4], NavVec3* extents);
    // For tests and tools: live obstacles and path tasks waiting for Update.
    uint32_t GetObstacleCount() const { return uint32_t(m_aObstacles.size()); }
    uint32_t GetWaitingTaskCount() const { return uint32_t(m_aTasks.size()); }

    // Kit heap.
    void* HeapAllocate(size_t size);
    void HeapFree(void* block);
    template <typename T, typename... Args>
    T* HeapNew(Args&&... args) {
        void* block = HeapAllocate(sizeof(T));
        return block != nullptr ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
    }
    template <typename T>
    void HeapDelete(T* object) {
        if (object == nullptr) return;
        object->~T();
        HeapFree(object);
    }

private:
    explicit NavSystem(const NavStartParameters& parameters);
    ~NavSystem();

    class DefaultLog final : public INavLog {
    public:
        void Write(const char*) override {}
    };

    void ApplyObstacles();
    void DeleteObject(NavObject* object);
    void ReleaseSpaceHolders(NavMeshSpace* space);

    RecursiveMutex m_Lock;
    std::mutex m_HeapLock;
    std::atomic<int64_t> m_nLiveBlocks{0};
    NavStartParameters m_Parameters;
    DefaultLog m_DefaultLog;
    INavLog* m_pLog;
    bool m_bRunning = true;
    bool m_bPlannerRegistered = false;
    bool m_bWalkBusy = false;
    uint16_t m_nWalkStamp = 0;
    std::unique_ptr<NavWorldSpace> m_pWorld;
    std::vector<NavPathTask*> m_aTasks;
    std::vector<NavObstacle*> m_aObstacles;
    struct DirtyBox {
        NavVec3 min, max; // world
    };
    std::vector<DirtyBox> m_aDirtyBoxes;
};

// Holds the kit lock for a scope.
class NavLockScope {
public:
    explicit NavLockScope(NavSystem* kit) : m_pKit(kit) {
        if (m_pKit != nullptr) m_pKit->Lock();
    }
    ~NavLockScope() {
        if (m_pKit != nullptr) m_pKit->Unlock();
    }
    NavLockScope(const NavLockScope&) = delete;
    NavLockScope& operator=(const NavLockScope&) = delete;

private:
    NavSystem* m_pKit;
};

} // namespace platform
