#include "runtime/animation/ZAnimationBonePose.h"

#include <cmath>
#include <cstring>

#include "runtime/animation/ZAnimationRig.h"
#include "runtime/core/math/Quaternion.h"
#include "runtime/core/memory/MemoryManager.h"

ZAnimationBonePose::ZAnimationBonePose(int32_t argumentCount, const ZVariantRef* arguments) {
    const SQV* source = nullptr;
    uint32_t count = 0;
    auto readCount = [](const ZVariantRef& a, uint32_t& out) {
        const TypeID t = UnqualifiedType(a.GetTypeID());
        if (a.GetData() == nullptr) return;
        if (t == TypeOf<uint32_t>() || t == TypeOf<int32_t>()) out = *static_cast<const uint32_t*>(a.GetData());
    };
    if (argumentCount == 1 && arguments != nullptr) {
        readCount(arguments[0], count);
    } else if (argumentCount >= 2 && arguments != nullptr) {
        const TypeID t = UnqualifiedType(arguments[0].GetTypeID());
        if (t != nullptr && t->IsPointer() && arguments[0].GetData() != nullptr) {
            source = *static_cast<const SQV* const*>(arguments[0].GetData());
        }
        readCount(arguments[1], count);
    }
    Init(source, count);
}

ZAnimationBonePose::~ZAnimationBonePose() { MemFree(m_pBuffer); }

ZVariantRef ZAnimationBonePose::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZAnimationBonePose::Release() {
    DeleteObject(this);
    return 0;
}

void* ZAnimationBonePose::QueryInterface(TypeID type) {
    static const SInterfaceTableEntry kTable[] = {{StaticTypeID(), 0}, {nullptr, 0}};
    return QueryInterfaceTable(this, kTable, type);
}

void ZAnimationBonePose::Reserve(uint32_t count) {
    const size_t needed = 32 * (size_t(count) + 1) + (m_bHasScale ? 12 * size_t(count) : 0);
    if (m_nCapacity >= needed) return;
    auto* buffer = static_cast<uint8_t*>(MemAllocAligned(needed, 16));
    if (m_pBuffer != nullptr) {
        std::memcpy(buffer, m_pBuffer, m_nCapacity);
        MemFree(m_pBuffer);
    }
    std::memset(buffer + m_nCapacity, 0, needed - m_nCapacity);
    m_pBuffer = buffer;
    m_nCapacity = uint32_t(needed);
    m_nBoneCount = count;
}

void ZAnimationBonePose::Init(const SQV* source, uint32_t count) {
    Reserve(count);
    if (source != nullptr) std::memcpy(m_pBuffer, source, size_t(count) * sizeof(SQV));
    m_bBoundsValid = 0;
}

void ZAnimationBonePose::ComputeBounds(const int32_t* parents, const SBoneRecord* boneVolumes) {
    float4 lo = float4::Splat(1e38f), hi = float4::Splat(-1e38f);
    const uint32_t n = m_nBoneCount;
    if (n != 0) {
        SQV* model = static_cast<SQV*>(MemAllocAligned(sizeof(SQV) * n, 16));
        const SQV* entries = GetEntries();
        model[0] = entries[0];
        for (uint32_t i = 1; i < n; ++i) {
            const int32_t p = parents[i];
            model[i] = p >= 0 && uint32_t(p) < i ? BoneCompose(entries[i], model[p]) : entries[i];
        }
        AccumulateBoneVolumeBounds(model, boneVolumes, n, lo, hi);
        MemFree(model);
    }
    BoundsMin() = lo;
    BoundsMax() = hi;
    m_bBoundsValid = 1;
}

void ZAnimationBonePose::SetFromSkinTransforms(const ZAnimationRig& rig, const SQV* skin) {
    const uint32_t n = rig.GetBoneCount();
    Reserve(n);
    if (skin == nullptr) {
        m_bBoundsValid = 0;
        return;
    }
    SQV* entries = GetEntries();
    const SQV* bind = rig.m_aBindTransforms;
    if (n != 0) entries[0] = skin[0];
    for (uint32_t i = 1; i < n; ++i) entries[i] = BoneCompose(bind[i], skin[i]);
    const int32_t* parents = rig.m_aParents.Data();
    for (uint32_t i = n; i-- > 0;) {
        const int32_t p = parents[i];
        if (p >= 1) entries[i] = BoneCompose(entries[i], BoneInverse(entries[p]));
    }
    m_bBoundsValid = 0;
}
