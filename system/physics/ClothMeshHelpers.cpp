#include "system/physics/ClothMeshHelpers.h"

#include <cmath>

#include "runtime/core/module/DebugPrintf.h"

namespace {

// Rewrites array in the new order: element block j (stride elements) comes from block order[j].
template <typename T>
void Permute(TArray<T>& array, const TArray<uint32_t>& order, uint32_t stride) {
    if (stride == 0 || array.IsEmpty()) return;
    const TArray<T> copy(array);
    const uint32_t n = order.Size();
    for (uint32_t j = 0; j < n; ++j) {
        const T* from = copy.Data() + size_t(order[j]) * stride;
        T* to = array.Data() + size_t(j) * stride;
        for (uint32_t s = 0; s < stride; ++s) to[s] = from[s];
    }
}

uint32_t GroupOf(uint32_t flags) {
    if ((flags & 0x00FF0000u) == 0) return 0;
    return flags < 0x1000000u ? 1 : 2;
}

struct SVec3 {
    float x, y, z;
};

SVec3 Sub(const SVec3& a, const SVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SVec3 Add(const SVec3& a, const SVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SVec3 Scale(const SVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const SVec3& a, const SVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
SVec3 Cross(const SVec3& a, const SVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The unit vector along a, or zero when a is too short to have a direction (squared length below
// the smallest normal float, 2^-126).
SVec3 NormalisedOrZero(const SVec3& a) {
    const float squared = Dot(a, a);
    if (!(squared >= 0x1p-126f)) return {0.0f, 0.0f, 0.0f};
    return Scale(a, 1.0f / std::sqrt(squared));
}

SVec3 Xyz(const float4& v) { return {v.x, v.y, v.z}; }

// The frame axes B, C, N of a vertex in one pose.
struct SAxes {
    SVec3 b, c, n;
};

SAxes FrameAxes(const float4* positions, uint32_t i, const uint32_t (&nb)[4]) {
    const SVec3 p = Xyz(positions[i]);
    const SVec3 h = NormalisedOrZero(Sub(p, Xyz(positions[nb[0]])));
    const SVec3 t = NormalisedOrZero(Sub(Xyz(positions[nb[2]]), p));
    const SVec3 o = NormalisedOrZero(Sub(p, Xyz(positions[nb[3]])));
    const SVec3 m = NormalisedOrZero(Sub(Xyz(positions[nb[1]]), p));
    const SVec3 a = Add(h, t);
    const SVec3 b = Add(o, m);
    SAxes axes;
    axes.n = NormalisedOrZero(Cross(b, a));
    axes.b = NormalisedOrZero(b);
    axes.c = Cross(axes.n, axes.b);
    return axes;
}

uint16_t QuantiseAxis(float c) {
    float q = c * 32767.0f + 32767.5f;
    if (!(q > 0.0f)) q = 0.0f; // also not a number
    if (q > 65534.0f) q = 65534.0f;
    return uint16_t(q);
}

uint16_t QuantiseWeight(float w) {
    if (!(w > 0.0f)) return 0; // also not a number
    if (w >= 1.0f) return 65535;
    return uint16_t(w * 65535.0f);
}

} // namespace

bool ReorderClothVertices(SClothParticleRanges& ranges, TArray<float4>& positions, TArray<float4>& normals,
                          TArray<float4>& extra, TArray<uint32_t>& flags, TArray<uint8_t>& bindings,
                          TArray<float>& weights, TArray<uint16_t>& indices) {
    const uint32_t n = positions.Size();
    if (n > 0x10000u) {
        DebugPrintf("ReorderClothVertices: %u vertices, more than 16-bit indices can name\n", n);
        return false;
    }
    if (flags.Size() != n || (!normals.IsEmpty() && normals.Size() != n) || (!extra.IsEmpty() && extra.Size() != n)) {
        DebugPrintf("ReorderClothVertices: per-vertex arrays of %u, %u and %u entries for %u vertices\n",
                    flags.Size(), normals.Size(), extra.Size(), n);
        return false;
    }
    const uint32_t k = n != 0 ? bindings.Size() / n : 0;
    if (uint64_t(k) * n != bindings.Size() || weights.Size() != bindings.Size()) {
        DebugPrintf("ReorderClothVertices: %u binding bytes and %u weights for %u vertices\n", bindings.Size(),
                    weights.Size(), n);
        return false;
    }
    for (uint32_t i = 0; i < indices.Size(); ++i) {
        if (indices[i] >= n) {
            DebugPrintf("ReorderClothVertices: index %u names vertex %u of %u\n", i, unsigned(indices[i]), n);
            return false;
        }
    }

    // Weight clean-up.
    for (uint32_t vertex = 0; vertex < n; ++vertex) {
        const uint8_t* bytes = bindings.Data() + size_t(vertex) * k;
        float* w = weights.Data() + size_t(vertex) * k;
        bool removed = false;
        float sum = 0.0f;
        for (uint32_t j = 0; j < k; ++j) {
            if (bytes[j] == 0 && w[j] > 0.0f) {
                w[j] = 0.0f;
                removed = true;
            } else {
                sum += w[j];
            }
        }
        if (removed && sum > 1.0f / 4096.0f) {
            for (uint32_t j = 0; j < k; ++j) w[j] /= sum;
        }
    }

    // Grouping: order[new index] = old index; remap[old index] = new index.
    uint32_t counts[3] = {0, 0, 0};
    for (uint32_t vertex = 0; vertex < n; ++vertex) ++counts[GroupOf(flags[vertex])];
    uint32_t next[3] = {0, counts[0], counts[0] + counts[1]};
    TArray<uint32_t> order;
    TArray<uint32_t> remap;
    order.Resize(n);
    remap.Resize(n);
    for (uint32_t vertex = 0; vertex < n; ++vertex) {
        const uint32_t position = next[GroupOf(flags[vertex])]++;
        order[position] = vertex;
        remap[vertex] = position;
    }

    Permute(positions, order, 1);
    Permute(flags, order, 1);
    Permute(normals, order, 1);
    Permute(extra, order, 1);
    Permute(bindings, order, k);
    Permute(weights, order, k);
    for (uint32_t i = 0; i < indices.Size(); ++i) indices[i] = uint16_t(remap[indices[i]]);

    ranges.m_nAnchoredCount = counts[0];
    ranges.m_nSimulatedStart = counts[0];
    ranges.m_nSimulatedCount = counts[1] + counts[2];
    ranges.m_nCollisionStart = counts[0] + counts[1];
    ranges.m_nCollisionCount = counts[2];
    ranges.m_nParticlesInUse = n;
    return true;
}

bool LabelClothPieces(TArray<uint16_t>& labels, uint32_t& pieceCount, const SClothParticleLinks* neighbours,
                      uint32_t vertexCount) {
    if (vertexCount > 0xFFFFu) {
        DebugPrintf("LabelClothPieces: %u vertices, more than 16-bit labels can tell apart\n", vertexCount);
        return false;
    }
    if (vertexCount != 0 && neighbours == nullptr) {
        DebugPrintf("LabelClothPieces: no neighbour lists for %u vertices\n", vertexCount);
        return false;
    }
    labels.Resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) labels[i] = 0xFFFF;
    uint32_t count = 0;
    // Every vertex enters the queue once, when it is labelled, so vertexCount slots suffice.
    TArray<uint16_t> queue;
    queue.Resize(vertexCount);
    for (uint32_t start = 0; start < vertexCount; ++start) {
        if (labels[start] != 0xFFFF) continue;
        const uint16_t label = uint16_t(count);
        uint32_t head = 0;
        uint32_t tail = 0;
        labels[start] = label;
        queue[tail++] = uint16_t(start);
        while (head < tail) {
            const uint16_t vertex = queue[head++];
            for (uint16_t neighbour : neighbours[vertex].m_aLinks) {
                if (neighbour >= vertexCount || labels[neighbour] != 0xFFFF) continue;
                labels[neighbour] = label;
                queue[tail++] = neighbour;
            }
        }
        ++count;
    }
    pieceCount = count;
    return true;
}

bool MakeQuadBinding(SClothRenderBinding& record, uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, float u,
                     float v) {
    const bool valid = i0 <= 0xFFFF && i1 <= 0xFFFF && i2 <= 0xFFFF && i3 <= 0xFFFF;
    if (!valid || i0 == 0xFFFF) {
        for (uint16_t& index : record.m_aIndices) index = 0xFFFF;
        for (uint16_t& weight : record.m_aWeights) weight = 0;
        record.m_aBound[0] = record.m_aBound[1] = 0;
        if (!valid) DebugPrintf("MakeQuadBinding: quad index beyond 16 bits\n");
        return valid;
    }
    record.m_aIndices[0] = uint16_t(i0);
    record.m_aIndices[1] = uint16_t(i1);
    record.m_aIndices[2] = uint16_t(i2);
    record.m_aIndices[3] = uint16_t(i3);
    record.m_aWeights[0] = QuantiseWeight((1.0f - u) * (1.0f - v));
    record.m_aWeights[1] = QuantiseWeight(u * (1.0f - v));
    record.m_aWeights[2] = QuantiseWeight(u * v);
    record.m_aWeights[3] = QuantiseWeight((1.0f - u) * v);
    record.m_aBound[0] = record.m_aBound[1] = 0xFFFF;
    return true;
}

bool ComputeSkinningFrames(SClothSkinningFrame* frames, uint32_t vertexCount, const float4* current,
                           const float4* rest, const SClothParticleLinks* neighbours) {
    if (vertexCount == 0) return true;
    if (frames == nullptr || current == nullptr || rest == nullptr || neighbours == nullptr) {
        DebugPrintf("ComputeSkinningFrames: missing arrays for %u vertices\n", vertexCount);
        return false;
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
        // Slots 0, 2, 4, 6; a missing neighbour stands for the vertex itself.
        uint32_t nb[4];
        for (uint32_t s = 0; s < 4; ++s) {
            const uint16_t link = neighbours[i].m_aLinks[s * 2];
            nb[s] = link < vertexCount ? link : i;
        }
        const SAxes now = FrameAxes(current, i, nb);
        const SAxes was = FrameAxes(rest, i, nb);
        // R v = B (B'.v) + C (C'.v) + N (N'.v); column j of R is R applied to the unit axis j.
        auto apply = [&](const SVec3& v) {
            return Add(Add(Scale(now.b, Dot(was.b, v)), Scale(now.c, Dot(was.c, v))), Scale(now.n, Dot(was.n, v)));
        };
        const SVec3 c = Xyz(current[i]);
        const SVec3 translation = Sub(c, apply(Xyz(rest[i])));
        const SVec3 column0 = apply(SVec3{1.0f, 0.0f, 0.0f});
        const SVec3 column1 = apply(SVec3{0.0f, 1.0f, 0.0f});
        SClothSkinningFrame& frame = frames[i];
        frame.m_aTranslation[0] = translation.x;
        frame.m_aTranslation[1] = translation.y;
        frame.m_aTranslation[2] = translation.z;
        frame.m_aColumn0[0] = QuantiseAxis(column0.x);
        frame.m_aColumn0[1] = QuantiseAxis(column0.y);
        frame.m_aColumn0[2] = QuantiseAxis(column0.z);
        frame.m_aColumn1[0] = QuantiseAxis(column1.x);
        frame.m_aColumn1[1] = QuantiseAxis(column1.y);
        frame.m_aColumn1[2] = QuantiseAxis(column1.z);
    }
    return true;
}
