#include "platform/nav/NavMeshFormat.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace platform {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float ReadF32(const uint8_t* p) {
    const uint32_t bits = ReadU32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
    out[at + 2] = uint8_t(v >> 16);
    out[at + 3] = uint8_t(v >> 24);
}
void PutF32(std::vector<uint8_t>& out, size_t at, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    PutU32(out, at, bits);
}

bool Fail(std::string* error, const char* text) {
    if (error != nullptr) *error = text;
    return false;
}

// An array of count elements of size bytes at offset lies inside the data.
bool ArrayFits(uint64_t offset, uint64_t count, uint64_t size, uint64_t dataSize) {
    return offset % 4 == 0 && offset >= kNavpHeaderSize && offset <= dataSize && count * size <= dataSize - offset;
}

bool Finite(const NavVec3& v) {
    constexpr float kLimit = 1e7f;
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::fabs(v.x) <= kLimit &&
           std::fabs(v.y) <= kLimit && std::fabs(v.z) <= kLimit;
}

// Convex and counter-clockwise seen from +z, with some area. Collinear corners are allowed.
bool ConvexCounterClockwise(const NavGraphDescription& g, const NavPolygonDescription& p) {
    const size_t n = p.corners.size();
    double area = 0.0;
    double extent = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const NavVec3& a = g.vertices[p.corners[i]];
        const NavVec3& b = g.vertices[p.corners[(i + 1) % n]];
        area += double(a.x) * b.y - double(b.x) * a.y;
        extent = std::fmax(extent, std::fmax(std::fabs(double(b.x) - a.x), std::fabs(double(b.y) - a.y)));
    }
    if (!(area > 1e-9)) return false;
    const double tolerance = -1e-6 * extent * extent;
    for (size_t i = 0; i < n; ++i) {
        const NavVec3& a = g.vertices[p.corners[i]];
        const NavVec3& b = g.vertices[p.corners[(i + 1) % n]];
        const NavVec3& c = g.vertices[p.corners[(i + 2) % n]];
        const double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
        if (cross < tolerance) return false;
    }
    return true;
}

bool ReadGraph(const uint8_t* d, size_t size, const uint8_t* rec, NavGraphDescription& g, std::string* error) {
    const uint32_t vertexCount = ReadU32(rec);
    const uint32_t polygonCount = ReadU32(rec + 4);
    const uint32_t cornerCount = ReadU32(rec + 8);
    const uint32_t linkCount = ReadU32(rec + 12);
    const uint32_t vertexOffset = ReadU32(rec + 16);
    const uint32_t polygonOffset = ReadU32(rec + 20);
    const uint32_t cornerOffset = ReadU32(rec + 24);
    const uint32_t neighbourOffset = ReadU32(rec + 28);
    const uint32_t linkOffset = ReadU32(rec + 32);
    if (ReadU32(rec + 36) != 0 || ReadU32(rec + 40) != 0 || ReadU32(rec + 44) != 0)
        return Fail(error, "graph record: reserved words are not zero");
    if (vertexCount < 3 || vertexCount > kNavpMaxVertices) return Fail(error, "graph: vertex count out of range");
    if (polygonCount < 1 || polygonCount > kNavpMaxPolygons) return Fail(error, "graph: polygon count out of range");
    if (uint64_t(cornerCount) < 3ull * polygonCount || uint64_t(cornerCount) > uint64_t(kNavpMaxPolygonVertices) * polygonCount)
        return Fail(error, "graph: corner count does not fit the polygon count");
    if (!ArrayFits(vertexOffset, vertexCount, 12, size)) return Fail(error, "graph: vertices lie outside the data");
    if (!ArrayFits(polygonOffset, polygonCount, kNavpPolygonRecordSize, size))
        return Fail(error, "graph: polygons lie outside the data");
    if (!ArrayFits(cornerOffset, cornerCount, 4, size)) return Fail(error, "graph: corners lie outside the data");
    if (!ArrayFits(neighbourOffset, cornerCount, 4, size)) return Fail(error, "graph: neighbours lie outside the data");
    if (linkCount != 0 ? !ArrayFits(linkOffset, linkCount, kNavpLinkRecordSize, size) : linkOffset != 0)
        return Fail(error, "graph: links lie outside the data");
    if (linkCount > 4u * polygonCount) return Fail(error, "graph: too many links");

    g.vertices.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const uint8_t* v = d + vertexOffset + size_t(i) * 12;
        g.vertices[i] = {ReadF32(v), ReadF32(v + 4), ReadF32(v + 8)};
        if (!Finite(g.vertices[i])) return Fail(error, "graph: a vertex is not finite or too far out");
    }
    g.polygons.resize(polygonCount);
    uint32_t nextCorner = 0;
    for (uint32_t i = 0; i < polygonCount; ++i) {
        const uint8_t* r = d + polygonOffset + size_t(i) * kNavpPolygonRecordSize;
        NavPolygonDescription& p = g.polygons[i];
        const uint32_t first = ReadU32(r);
        const uint32_t n = r[4];
        p.normalVertex = r[5];
        p.costClass = r[6];
        p.areaFlags = ReadU32(r + 8);
        if (r[7] != 0 || ReadU32(r + 12) != 0) return Fail(error, "polygon: reserved bytes are not zero");
        if (n < 3 || n > kNavpMaxPolygonVertices) return Fail(error, "polygon: vertex count out of range");
        if (first != nextCorner || uint64_t(first) + n > cornerCount)
            return Fail(error, "polygon: corners are not listed back to back");
        nextCorner = first + n;
        if (p.normalVertex < 2 || p.normalVertex >= n) return Fail(error, "polygon: normal vertex out of range");
        if (p.costClass < 1 || p.costClass > 15) return Fail(error, "polygon: cost class out of range");
        p.corners.resize(n);
        p.neighbours.resize(n);
        for (uint32_t k = 0; k < n; ++k) {
            p.corners[k] = ReadU32(d + cornerOffset + size_t(first + k) * 4);
            p.neighbours[k] = int32_t(ReadU32(d + neighbourOffset + size_t(first + k) * 4));
            if (p.corners[k] >= vertexCount) return Fail(error, "polygon: vertex index out of range");
            if (p.neighbours[k] != -1 && (p.neighbours[k] < 0 || uint32_t(p.neighbours[k]) >= polygonCount ||
                                          uint32_t(p.neighbours[k]) == i))
                return Fail(error, "polygon: neighbour index out of range");
        }
        for (uint32_t k = 0; k < n; ++k) {
            if (p.corners[k] == p.corners[(k + 1) % n]) return Fail(error, "polygon: repeated corner");
        }
    }
    if (nextCorner != cornerCount) return Fail(error, "graph: corner count differs from the polygons' vertex counts");
    for (uint32_t i = 0; i < polygonCount; ++i) {
        const NavPolygonDescription& p = g.polygons[i];
        if (!ConvexCounterClockwise(g, p)) return Fail(error, "polygon: not convex and counter-clockwise");
        const size_t n = p.corners.size();
        for (size_t k = 0; k < n; ++k) {
            if (p.neighbours[k] < 0) continue;
            const NavPolygonDescription& q = g.polygons[size_t(p.neighbours[k])];
            const uint32_t a = p.corners[k], b = p.corners[(k + 1) % n];
            bool mutual = false;
            for (size_t j = 0; j < q.corners.size() && !mutual; ++j) {
                mutual = q.corners[j] == b && q.corners[(j + 1) % q.corners.size()] == a && q.neighbours[j] == int32_t(i);
            }
            if (!mutual) return Fail(error, "polygon: neighbour link is not mutual");
        }
    }
    g.links.resize(linkCount);
    for (uint32_t i = 0; i < linkCount; ++i) {
        const uint8_t* r = d + linkOffset + size_t(i) * kNavpLinkRecordSize;
        NavLinkDescription& l = g.links[i];
        l.from = ReadU32(r);
        l.to = ReadU32(r + 4);
        l.start = {ReadF32(r + 8), ReadF32(r + 12), ReadF32(r + 16)};
        l.end = {ReadF32(r + 20), ReadF32(r + 24), ReadF32(r + 28)};
        l.flags = ReadU32(r + 32);
        if (l.from >= polygonCount || l.to >= polygonCount || l.from == l.to)
            return Fail(error, "link: polygon index out of range");
        if (!Finite(l.start) || !Finite(l.end)) return Fail(error, "link: a point is not finite");
        if ((l.flags & ~kNavLinkBothWays) != 0) return Fail(error, "link: unknown flags");
    }
    return true;
}

} // namespace

void NavGraphDescription::ComputeNeighbours() {
    std::unordered_map<uint64_t, int32_t> owners; // edge a->b: the polygon, or -2 when several
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto& c = polygons[i].corners;
        for (size_t k = 0; k < c.size(); ++k) {
            const uint64_t key = uint64_t(c[k]) << 32 | c[(k + 1) % c.size()];
            auto [it, fresh] = owners.emplace(key, int32_t(i));
            if (!fresh) it->second = -2;
        }
    }
    for (size_t i = 0; i < polygons.size(); ++i) {
        auto& p = polygons[i];
        p.neighbours.assign(p.corners.size(), -1);
        for (size_t k = 0; k < p.corners.size(); ++k) {
            const uint32_t a = p.corners[k], b = p.corners[(k + 1) % p.corners.size()];
            auto mine = owners.find(uint64_t(a) << 32 | b);
            auto other = owners.find(uint64_t(b) << 32 | a);
            if (mine->second >= 0 && other != owners.end() && other->second >= 0 && other->second != int32_t(i))
                p.neighbours[k] = other->second;
        }
    }
}

bool ReadNavMeshData(const void* data, size_t size, NavMeshDescription* out, std::string* error) {
    const uint8_t* d = static_cast<const uint8_t*>(data);
    if (d == nullptr || size < kNavpHeaderSize) return Fail(error, "shorter than the header");
    if (size > UINT32_MAX) return Fail(error, "larger than 4 GiB");
    if (ReadU32(d) != kNavpMagic) return Fail(error, "not NAVP data");
    if (ReadU32(d + 4) != kNavpVersion) return Fail(error, "unknown version");
    if (ReadU32(d + 8) != size) return Fail(error, "size field differs from the data size");
    const uint32_t graphCount = ReadU32(d + 12);
    if (graphCount < 1 || graphCount > kNavpMaxGraphs) return Fail(error, "graph count out of range");
    for (int i = 0; i < 4; ++i) {
        if (ReadU32(d + 16 + 4 * i) != 0) return Fail(error, "header: reserved words are not zero");
    }
    if (uint64_t(kNavpHeaderSize) + uint64_t(graphCount) * kNavpGraphRecordSize > size)
        return Fail(error, "graph table lies outside the data");
    NavMeshDescription local;
    NavMeshDescription& mesh = out != nullptr ? *out : local;
    mesh.graphs.clear();
    mesh.graphs.resize(graphCount);
    for (uint32_t i = 0; i < graphCount; ++i) {
        if (!ReadGraph(d, size, d + kNavpHeaderSize + size_t(i) * kNavpGraphRecordSize, mesh.graphs[i], error))
            return false;
    }
    return true;
}

std::vector<uint8_t> WriteNavMeshData(const NavMeshDescription& mesh) {
    size_t size = kNavpHeaderSize + mesh.graphs.size() * kNavpGraphRecordSize;
    struct Offsets {
        size_t vertices, polygons, corners, neighbours, links, cornerCount;
    };
    std::vector<Offsets> offsets;
    for (const NavGraphDescription& g : mesh.graphs) {
        Offsets o{};
        for (const auto& p : g.polygons) o.cornerCount += p.corners.size();
        o.vertices = size;
        size += g.vertices.size() * 12;
        o.polygons = size;
        size += g.polygons.size() * kNavpPolygonRecordSize;
        o.corners = size;
        size += o.cornerCount * 4;
        o.neighbours = size;
        size += o.cornerCount * 4;
        o.links = g.links.empty() ? 0 : size;
        size += g.links.size() * kNavpLinkRecordSize;
        offsets.push_back(o);
    }
    std::vector<uint8_t> out(size, 0);
    PutU32(out, 0, kNavpMagic);
    PutU32(out, 4, kNavpVersion);
    PutU32(out, 8, uint32_t(size));
    PutU32(out, 12, uint32_t(mesh.graphs.size()));
    for (size_t gi = 0; gi < mesh.graphs.size(); ++gi) {
        const NavGraphDescription& g = mesh.graphs[gi];
        const Offsets& o = offsets[gi];
        const size_t rec = kNavpHeaderSize + gi * kNavpGraphRecordSize;
        PutU32(out, rec, uint32_t(g.vertices.size()));
        PutU32(out, rec + 4, uint32_t(g.polygons.size()));
        PutU32(out, rec + 8, uint32_t(o.cornerCount));
        PutU32(out, rec + 12, uint32_t(g.links.size()));
        PutU32(out, rec + 16, uint32_t(o.vertices));
        PutU32(out, rec + 20, uint32_t(o.polygons));
        PutU32(out, rec + 24, uint32_t(o.corners));
        PutU32(out, rec + 28, uint32_t(o.neighbours));
        PutU32(out, rec + 32, uint32_t(o.links));
        for (size_t i = 0; i < g.vertices.size(); ++i) {
            PutF32(out, o.vertices + i * 12, g.vertices[i].x);
            PutF32(out, o.vertices + i * 12 + 4, g.vertices[i].y);
            PutF32(out, o.vertices + i * 12 + 8, g.vertices[i].z);
        }
        size_t corner = 0;
        for (size_t i = 0; i < g.polygons.size(); ++i) {
            const NavPolygonDescription& p = g.polygons[i];
            const size_t r = o.polygons + i * kNavpPolygonRecordSize;
            PutU32(out, r, uint32_t(corner));
            out[r + 4] = uint8_t(p.corners.size());
            out[r + 5] = p.normalVertex;
            out[r + 6] = p.costClass;
            PutU32(out, r + 8, p.areaFlags);
            for (size_t k = 0; k < p.corners.size(); ++k, ++corner) {
                PutU32(out, o.corners + corner * 4, p.corners[k]);
                PutU32(out, o.neighbours + corner * 4, k < p.neighbours.size() ? uint32_t(p.neighbours[k]) : 0xFFFFFFFFu);
            }
        }
        for (size_t i = 0; i < g.links.size(); ++i) {
            const NavLinkDescription& l = g.links[i];
            const size_t r = o.links + i * kNavpLinkRecordSize;
            PutU32(out, r, l.from);
            PutU32(out, r + 4, l.to);
            PutF32(out, r + 8, l.start.x);
            PutF32(out, r + 12, l.start.y);
            PutF32(out, r + 16, l.start.z);
            PutF32(out, r + 20, l.end.x);
            PutF32(out, r + 24, l.end.y);
            PutF32(out, r + 28, l.end.z);
            PutU32(out, r + 32, l.flags);
        }
    }
    return out;
}

} // namespace platform
