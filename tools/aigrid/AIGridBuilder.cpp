#include "tools/aigrid/AIGridBuilder.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "runtime/core/reflection/ZVariant.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/ZBinarySerializer.h"

namespace aigrid {

namespace {

// The offsets of the eight links in slot order (the order the grid's neighbour cells are visited).
constexpr int32_t kLinkOffsets[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

void PutU16(std::vector<uint8_t>& bytes, uint16_t value) {
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(value >> 8));
}

} // namespace

bool BuildRegularGrid(const SRegularGrid& d, SReasoningGrid& out, std::string& error) {
    if (d.columns <= 0 || d.rows <= 0) {
        error = "the grid has no cells";
        return false;
    }
    if (!(d.spacing > 0.0f)) {
        error = "the spacing is not above 0";
        return false;
    }
    if (d.visibilityRange < 0) {
        error = "the visibility range is negative";
        return false;
    }
    // Waypoint indices of the cells, -1 where a cell holds none.
    std::vector<int32_t> index(size_t(d.columns) * size_t(d.rows), -1);
    int32_t count = 0;
    for (int32_t r = 0; r < d.rows; ++r) {
        for (int32_t c = 0; c < d.columns; ++c) {
            if (d.keep && !d.keep(c, r)) continue;
            if (count == 65535) {
                error = "more than 65,535 waypoints";
                return false;
            }
            index[size_t(r) * size_t(d.columns) + size_t(c)] = count++;
        }
    }
    auto at = [&](int32_t c, int32_t r) {
        return c < 0 || r < 0 || c >= d.columns || r >= d.rows ? -1 : index[size_t(r) * size_t(d.columns) + size_t(c)];
    };
    auto layerOf = [&](int32_t c, int32_t r) { return d.layer ? d.layer(c, r) : int16_t(0); };

    out = SReasoningGrid();
    out.m_Properties.vMin = float4(d.originX, d.originY, 0.0f, 1.0f);
    out.m_Properties.nGridWidth = d.columns;
    out.m_Properties.fGridSpacing = d.spacing;
    out.m_Properties.nVisibilityRange = d.visibilityRange;
    out.m_nNodeCount = uint32_t(count);
    out.m_WaypointList.Resize(uint32_t(count));
    out.m_deadEndData.Resize(uint32_t(count));

    const int32_t range = d.visibilityRange;
    const int32_t side = 2 * range + 1;
    std::vector<uint8_t> visibility;
    float maxHeight = 0.0f;
    for (int32_t r = 0; r < d.rows; ++r) {
        for (int32_t c = 0; c < d.columns; ++c) {
            const int32_t i = at(c, r);
            if (i < 0) continue;
            SGWaypoint& w = out.m_WaypointList[uint32_t(i)];
            uint16_t links[8];
            int32_t linked = 0;
            for (int32_t k = 0; k < 8; ++k) {
                const bool diagonal = kLinkOffsets[k][0] != 0 && kLinkOffsets[k][1] != 0;
                const int32_t n = diagonal && !d.diagonalLinks ? -1 : at(c + kLinkOffsets[k][0], r + kLinkOffsets[k][1]);
                links[k] = n >= 0 ? uint16_t(n) : uint16_t(0xFFFF);
                linked += n >= 0 ? 1 : 0;
            }
            std::memcpy(&w, links, sizeof links);
            const float x = d.originX + (float(c) + 0.5f) * d.spacing;
            const float y = d.originY + (float(r) + 0.5f) * d.spacing;
            const float z = d.height ? d.height(x, y) : 0.0f;
            maxHeight = std::max(maxHeight, z);
            w.vPos = float4(x, y, z, 1.0f);
            w.nLayerIndex = layerOf(c, r);
            if (linked <= 1) out.m_deadEndData.SetBit(uint32_t(i), 1);

            // The block: the other layers within range, then two planes per slot.
            std::set<int16_t> others;
            for (int32_t dy = -range; dy <= range; ++dy) {
                for (int32_t dx = -range; dx <= range; ++dx) {
                    if (at(c + dx, r + dy) >= 0 && layerOf(c + dx, r + dy) != w.nLayerIndex)
                        others.insert(layerOf(c + dx, r + dy));
                }
            }
            std::vector<int16_t> slots(1, w.nLayerIndex);
            slots.insert(slots.end(), others.begin(), others.end());
            w.nVisionDataOffset = uint32_t(visibility.size());
            PutU16(visibility, uint16_t(others.size()));
            for (const int16_t layer : others) PutU16(visibility, uint16_t(layer));
            const size_t bitsStart = visibility.size();
            const size_t bitCount = slots.size() * 2 * size_t(side) * size_t(side);
            visibility.resize(bitsStart + (bitCount + 7) / 8, 0);
            for (size_t v = 0; v < slots.size(); ++v) {
                for (int32_t plane = 0; plane < 2; ++plane) {
                    for (int32_t dy = -range; dy <= range; ++dy) {
                        for (int32_t dx = -range; dx <= range; ++dx) {
                            const int32_t tc = c + dx, tr = r + dy;
                            if (at(tc, tr) < 0 || layerOf(tc, tr) != slots[v]) continue;
                            if (d.sees && !d.sees(c, r, tc, tr, plane)) continue;
                            const size_t bit = ((size_t(plane) + 2 * v) * size_t(side) + size_t(dy + range)) * size_t(side) +
                                               size_t(dx + range);
                            visibility[bitsStart + bit / 8] |= uint8_t(1u << (bit % 8));
                        }
                    }
                }
            }
        }
    }
    out.m_Properties.vMax = float4(d.originX + float(d.columns) * d.spacing, d.originY + float(d.rows) * d.spacing,
                                   maxHeight, 1.0f);
    out.m_pVisibilityData.Resize(uint32_t(visibility.size()));
    if (!visibility.empty()) std::memcpy(out.m_pVisibilityData.Data(), visibility.data(), visibility.size());
    return true;
}

std::vector<uint8_t> WriteGridImage(const SReasoningGrid& grid) {
    RegisterReasoningGridTypes();
    TArray<uint8_t> target;
    ZMemoryOutputStream stream(&target);
    ZBinarySerializer serializer(&stream, 1);
    if (!serializer.Serialize(ZVariantRef(TypeOf<SReasoningGrid>(), const_cast<SReasoningGrid*>(&grid)))) return {};
    return std::vector<uint8_t>(target.begin(), target.end());
}

} // namespace aigrid
