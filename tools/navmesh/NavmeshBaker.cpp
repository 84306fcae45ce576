#include "tools/navmesh/NavmeshBaker.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace navbake {

void Geometry::AddQuad(float x0, float y0, float x1, float y1, float z) {
    const int32_t base = int32_t(vertices.size() / 3);
    const float v[] = {x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z};
    vertices.insert(vertices.end(), v, v + 12);
    const int32_t t[] = {base, base + 1, base + 2, base, base + 2, base + 3};
    triangles.insert(triangles.end(), t, t + 6);
}

void Geometry::AddBox(float x0, float y0, float z0, float x1, float y1, float z1) {
    // The top and the four sides (walls for the rasteriser; their tops are too high to stand on
    // when z1 is well above the floor).
    AddQuad(x0, y0, x1, y1, z1);
    const int32_t base = int32_t(vertices.size() / 3);
    const float v[] = {x0, y0, z0, x1, y0, z0, x1, y1, z0, x0, y1, z0, x0, y0, z1, x1, y0, z1, x1, y1, z1, x0, y1, z1};
    vertices.insert(vertices.end(), v, v + 24);
    const int32_t sides[][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& s : sides) {
        const int32_t t[] = {base + s[0], base + s[1], base + s[2], base + s[0], base + s[2], base + s[3]};
        triangles.insert(triangles.end(), t, t + 6);
    }
}

Geometry TwoRooms() {
    Geometry g;
    g.AddQuad(0, 0, 10, 10, 0);
    g.AddQuad(10, 4, 11, 6, 0);
    g.AddQuad(11, 0, 21, 10, 0);
    return g;
}

Geometry PillarHall(float side, float spacing) {
    Geometry g;
    // Floor strips between the pillar rows, and pieces between pillars within a row.
    const int n = int(side / spacing);
    for (int j = 0; j < n; ++j) {
        const float y0 = float(j) * spacing, y1 = y0 + spacing;
        g.AddQuad(0, y0, side, y1 - 1.0f, 0); // open strip
        for (int i = 0; i < n; ++i) {
            const float x0 = float(i) * spacing;
            g.AddQuad(x0, y1 - 1.0f, x0 + spacing - 1.0f, y1, 0); // beside the pillar
        }
    }
    return g;
}

namespace {

struct RecastTile {
    std::unique_ptr<rcPolyMesh, void (*)(rcPolyMesh*)> mesh{nullptr, rcFreePolyMesh};
    std::unique_ptr<rcPolyMeshDetail, void (*)(rcPolyMeshDetail*)> detail{nullptr, rcFreePolyMeshDetail};
    int tx = 0, ty = 0;
    float bmin[3]{}, bmax[3]{};
};

// Recast works y up: (x, y, z) here is (x, z, y) there.
void ToRecast(const float* v, float* out) {
    out[0] = v[0];
    out[1] = v[2];
    out[2] = v[1];
}

bool BuildTile(rcContext& ctx, const rcConfig& base, const std::vector<float>& verts, const std::vector<int>& tris,
               const std::vector<int>& triangleList, RecastTile& tile, std::string& error) {
    rcConfig cfg = base;
    cfg.bmin[0] = tile.bmin[0] - float(cfg.borderSize) * cfg.cs;
    cfg.bmin[2] = tile.bmin[2] - float(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] = tile.bmax[0] + float(cfg.borderSize) * cfg.cs;
    cfg.bmax[2] = tile.bmax[2] + float(cfg.borderSize) * cfg.cs;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    std::unique_ptr<rcHeightfield, void (*)(rcHeightfield*)> solid(rcAllocHeightfield(), rcFreeHeightField);
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "heightfield";
        return false;
    }
    if (triangleList.empty()) return true;
    std::vector<int> local;
    for (int t : triangleList) local.insert(local.end(), &tris[size_t(t) * 3], &tris[size_t(t) * 3] + 3);
    std::vector<unsigned char> areas(triangleList.size(), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), int(verts.size() / 3), local.data(),
                            int(triangleList.size()), areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), int(verts.size() / 3), local.data(), areas.data(),
                              int(triangleList.size()), *solid, cfg.walkableClimb)) {
        error = "rasterise";
        return false;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    std::unique_ptr<rcCompactHeightfield, void (*)(rcCompactHeightfield*)> chf(rcAllocCompactHeightfield(),
                                                                                rcFreeCompactHeightfield);
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "regions";
        return false;
    }
    std::unique_ptr<rcContourSet, void (*)(rcContourSet*)> contours(rcAllocContourSet(), rcFreeContourSet);
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        error = "contours";
        return false;
    }
    if (contours->nconts == 0) return true;
    tile.mesh.reset(rcAllocPolyMesh());
    tile.detail.reset(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *tile.mesh) ||
        !rcBuildPolyMeshDetail(&ctx, *tile.mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *tile.detail)) {
        error = "polygon mesh";
        return false;
    }
    for (int i = 0; i < tile.mesh->npolys; ++i) tile.mesh->flags[i] = 1;
    return true;
}

// Tiles split their border edges where their own contours need it, so the two sides of a tile
// border seldom share all their vertices. Every polygon edge on a border line gets the vertices of
// the other side that lie inside it (at a height within the agent's climb), so that both sides
// list the same vertices along the border and become neighbours.
void StitchTileBorders(platform::NavGraphDescription& graph, const std::vector<std::pair<int64_t, int64_t>>& cellOf,
                       int tileCells, float climb) {
    // Vertices on each border line, by their position along it: lines of constant x (axis 0) and
    // of constant y (axis 1).
    std::map<std::pair<int, int64_t>, std::vector<std::pair<int64_t, uint32_t>>> lines;
    for (uint32_t v = 0; v < cellOf.size(); ++v) {
        if (cellOf[v].first % tileCells == 0) lines[{0, cellOf[v].first}].push_back({cellOf[v].second, v});
        if (cellOf[v].second % tileCells == 0) lines[{1, cellOf[v].second}].push_back({cellOf[v].first, v});
    }
    for (auto& [key, list] : lines) std::sort(list.begin(), list.end());
    for (platform::NavPolygonDescription& p : graph.polygons) {
        std::vector<uint32_t> corners;
        const size_t n = p.corners.size();
        for (size_t k = 0; k < n; ++k) {
            const uint32_t a = p.corners[k], b = p.corners[(k + 1) % n];
            corners.push_back(a);
            for (int axis = 0; axis < 2; ++axis) {
                const int64_t ca = axis == 0 ? cellOf[a].first : cellOf[a].second;
                const int64_t cb = axis == 0 ? cellOf[b].first : cellOf[b].second;
                if (ca != cb || ca % tileCells != 0) continue;
                auto it = lines.find({axis, ca});
                if (it == lines.end()) continue;
                const int64_t pa = axis == 0 ? cellOf[a].second : cellOf[a].first;
                const int64_t pb = axis == 0 ? cellOf[b].second : cellOf[b].first;
                const int64_t lo = std::min(pa, pb), hi = std::max(pa, pb);
                std::vector<std::pair<int64_t, uint32_t>> inside;
                for (const auto& [pos, v] : it->second) {
                    if (pos <= lo || pos >= hi || v == a || v == b) continue;
                    const float t = float(pos - pa) / float(pb - pa);
                    const float z = graph.vertices[a].z + t * (graph.vertices[b].z - graph.vertices[a].z);
                    if (std::fabs(graph.vertices[v].z - z) <= climb) inside.push_back({pos, v});
                }
                if (pb < pa) std::reverse(inside.begin(), inside.end());
                for (const auto& [pos, v] : inside) {
                    if (corners.back() != v) corners.push_back(v);
                }
            }
        }
        if (corners.size() <= platform::kNavpMaxPolygonVertices) p.corners = std::move(corners);
    }
}

} // namespace

bool Bake(const Geometry& geometry, const Settings& s, bool withDetour, Result& out, std::string& error) {
    rcContext ctx(false);
    const size_t vertexCount = geometry.vertices.size() / 3;
    if (vertexCount == 0 || geometry.triangles.empty()) {
        error = "no geometry";
        return false;
    }
    std::vector<float> verts(vertexCount * 3);
    for (size_t i = 0; i < vertexCount; ++i) ToRecast(&geometry.vertices[i * 3], &verts[i * 3]);
    // Up-facing triangles must have their normal along +y there.
    std::vector<int> tris(geometry.triangles.begin(), geometry.triangles.end());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const float* a = &verts[size_t(tris[t]) * 3];
        const float* b = &verts[size_t(tris[t + 1]) * 3];
        const float* c = &verts[size_t(tris[t + 2]) * 3];
        const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        if (e0[2] * e1[0] - e0[0] * e1[2] < 0.0f) std::swap(tris[t + 1], tris[t + 2]);
    }
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlopeDegrees;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = s.tileCells;
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), int(vertexCount), cfg.bmin, cfg.bmax);
    cfg.bmin[1] -= 1.0f;
    cfg.bmax[1] += 3.0f;
    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    const float tileWorld = float(cfg.tileSize) * cfg.cs;
    const int tilesX = (gw + cfg.tileSize - 1) / cfg.tileSize, tilesY = (gh + cfg.tileSize - 1) / cfg.tileSize;
    // Triangles by the tiles their bounds touch (with the border).
    std::vector<std::vector<int>> buckets(size_t(tilesX) * size_t(tilesY));
    const float border = float(cfg.borderSize) * cfg.cs;
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[size_t(tris[t + k]) * 3];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        const int x0 = std::max(0, int((lo[0] - border - cfg.bmin[0]) / tileWorld));
        const int x1 = std::min(tilesX - 1, int((hi[0] + border - cfg.bmin[0]) / tileWorld));
        const int y0 = std::max(0, int((lo[1] - border - cfg.bmin[2]) / tileWorld));
        const int y1 = std::min(tilesY - 1, int((hi[1] + border - cfg.bmin[2]) / tileWorld));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) buckets[size_t(y) * size_t(tilesX) + size_t(x)].push_back(int(t / 3));
    }
    std::vector<RecastTile> tiles;
    for (int ty = 0; ty < tilesY; ++ty) {
        for (int tx = 0; tx < tilesX; ++tx) {
            RecastTile tile;
            tile.tx = tx;
            tile.ty = ty;
            tile.bmin[0] = cfg.bmin[0] + float(tx) * tileWorld;
            tile.bmin[1] = cfg.bmin[1];
            tile.bmin[2] = cfg.bmin[2] + float(ty) * tileWorld;
            tile.bmax[0] = tile.bmin[0] + tileWorld;
            tile.bmax[1] = cfg.bmax[1];
            tile.bmax[2] = tile.bmin[2] + tileWorld;
            if (!BuildTile(ctx, cfg, verts, tris, buckets[size_t(ty) * size_t(tilesX) + size_t(tx)], tile, error)) return false;
            if (tile.mesh && tile.mesh->npolys > 0) tiles.push_back(std::move(tile));
        }
    }
    if (tiles.empty()) {
        error = "nothing walkable";
        return false;
    }
    // One graph: vertices welded by their cell position (heights within two cells), placed at
    // their exact cell position so that vertices on one tile border line up exactly.
    platform::NavGraphDescription graph;
    std::vector<std::pair<int64_t, int64_t>> cellOf;
    std::map<std::pair<int64_t, int64_t>, std::vector<uint32_t>> weld;
    auto vertexOf = [&](float x, float y, float z) {
        const int64_t ix = std::llround((x - cfg.bmin[0]) / cfg.cs), iz = std::llround((z - cfg.bmin[2]) / cfg.cs);
        auto& list = weld[{ix, iz}];
        for (uint32_t v : list) {
            if (std::fabs(graph.vertices[v].z - y) <= 2.0f * cfg.ch + 1e-4f) return v;
        }
        graph.vertices.push_back({cfg.bmin[0] + float(ix) * cfg.cs, cfg.bmin[2] + float(iz) * cfg.cs, y});
        cellOf.push_back({ix, iz});
        list.push_back(uint32_t(graph.vertices.size() - 1));
        return uint32_t(graph.vertices.size() - 1);
    };
    for (const RecastTile& tile : tiles) {
        const rcPolyMesh& m = *tile.mesh;
        for (int p = 0; p < m.npolys; ++p) {
            const unsigned short* poly = &m.polys[size_t(p) * 2 * size_t(m.nvp)];
            platform::NavPolygonDescription d;
            for (int k = 0; k < m.nvp && poly[k] != RC_MESH_NULL_IDX; ++k) {
                const unsigned short* v = &m.verts[size_t(poly[k]) * 3];
                const uint32_t index = vertexOf(m.bmin[0] + float(v[0]) * m.cs, m.bmin[1] + float(v[1]) * m.ch,
                                                m.bmin[2] + float(v[2]) * m.cs);
                if (d.corners.empty() || d.corners.back() != index) d.corners.push_back(index);
            }
            while (d.corners.size() > 1 && d.corners.front() == d.corners.back()) d.corners.pop_back();
            if (d.corners.size() < 3) continue;
            // Counter-clockwise seen from +z.
            double area = 0.0;
            for (size_t k = 0; k < d.corners.size(); ++k) {
                const auto& a = graph.vertices[d.corners[k]];
                const auto& b = graph.vertices[d.corners[(k + 1) % d.corners.size()]];
                area += double(a.x) * b.y - double(b.x) * a.y;
            }
            if (area < 0.0) std::reverse(d.corners.begin(), d.corners.end());
            if (std::fabs(area) < 1e-6) continue;
            // The normal vertex: the corner that spans the widest triangle with corners 0 and 1.
            float best = -1.0f;
            for (size_t k = 2; k < d.corners.size(); ++k) {
                const auto& a = graph.vertices[d.corners[0]];
                const auto& b = graph.vertices[d.corners[1]];
                const auto& c = graph.vertices[d.corners[k]];
                const float cross = std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
                if (cross > best) {
                    best = cross;
                    d.normalVertex = uint8_t(k);
                }
            }
            graph.polygons.push_back(std::move(d));
        }
    }
    StitchTileBorders(graph, cellOf, cfg.tileSize, s.agentClimb);
    graph.ComputeNeighbours();
    out.mesh.graphs.clear();
    out.mesh.graphs.push_back(std::move(graph));
    out.navp = platform::WriteNavMeshData(out.mesh);
    out.tiles = int(tiles.size());
    if (!platform::ReadNavMeshData(out.navp.data(), out.navp.size(), nullptr, &error)) {
        error = "baked data does not read back: " + error;
        return false;
    }
    if (withDetour) {
        dtNavMesh* nav = dtAllocNavMesh();
        dtNavMeshParams params{};
        std::memcpy(params.orig, cfg.bmin, sizeof params.orig);
        params.tileWidth = tileWorld;
        params.tileHeight = tileWorld;
        params.maxTiles = tilesX * tilesY;
        params.maxPolys = 1 << 12;
        if (dtStatusFailed(nav->init(&params))) {
            dtFreeNavMesh(nav);
            error = "detour init";
            return false;
        }
        for (const RecastTile& tile : tiles) {
            dtNavMeshCreateParams p{};
            p.verts = tile.mesh->verts;
            p.vertCount = tile.mesh->nverts;
            p.polys = tile.mesh->polys;
            p.polyAreas = tile.mesh->areas;
            p.polyFlags = tile.mesh->flags;
            p.polyCount = tile.mesh->npolys;
            p.nvp = tile.mesh->nvp;
            p.detailMeshes = tile.detail->meshes;
            p.detailVerts = tile.detail->verts;
            p.detailVertsCount = tile.detail->nverts;
            p.detailTris = tile.detail->tris;
            p.detailTriCount = tile.detail->ntris;
            p.walkableHeight = s.agentHeight;
            p.walkableRadius = s.agentRadius;
            p.walkableClimb = s.agentClimb;
            p.tileX = tile.tx;
            p.tileY = tile.ty;
            std::memcpy(p.bmin, tile.mesh->bmin, sizeof p.bmin);
            std::memcpy(p.bmax, tile.mesh->bmax, sizeof p.bmax);
            p.cs = cfg.cs;
            p.ch = cfg.ch;
            p.buildBvTree = true;
            unsigned char* data = nullptr;
            int size = 0;
            if (!dtCreateNavMeshData(&p, &data, &size) ||
                dtStatusFailed(nav->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(data);
                dtFreeNavMesh(nav);
                error = "detour tile";
                return false;
            }
        }
        out.detour = nav;
    }
    return true;
}

} // namespace navbake
