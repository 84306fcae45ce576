#include "platform/face/FaceActor.h"

#include <cmath>
#include <cstring>

#include "platform/face/FaceActorInstance.h"
#include "platform/face/FaceFormat.h"

namespace platform {
namespace {

// The one lock of the mount relation between actors and sets (taken before an actor's lock).
std::mutex g_MountLock;

// Bounded reads of a resource's bytes: every read checks what is left; the first failure is kept
// and every later read fails too.
class FaceReader {
public:
    FaceReader(const uint8_t* data, size_t size, const char* kind) : m_pData(data), m_nSize(size), m_pKind(kind) {}

    bool Ok() const { return m_bOk; }
    size_t Left() const { return m_nSize - m_nAt; }
    bool AtEnd() const { return m_bOk && m_nAt == m_nSize; }

    bool Fail(const char* what) {
        if (m_bOk) FaceLog("facial animation %s: %s at byte %zu of %zu", m_pKind, what, m_nAt, m_nSize);
        m_bOk = false;
        return false;
    }
    bool Bytes(void* out, size_t n) {
        if (!m_bOk) return false;
        if (n > Left()) return Fail("the data ends early");
        std::memcpy(out, m_pData + m_nAt, n);
        m_nAt += n;
        return true;
    }
    bool U32(uint32_t& out) { return Bytes(&out, 4); }
    bool F32(float& out) {
        if (!Bytes(&out, 4)) return false;
        return std::isfinite(out) || Fail("a number is not finite");
    }
    // A count of records of at least minimum bytes each, which the bytes left must be able to hold.
    bool Count(uint32_t& out, size_t minimum) {
        if (!U32(out)) return false;
        return uint64_t(out) * minimum <= Left() || Fail("a count is larger than the data");
    }
    bool Name(FaceName& out) {
        uint16_t length = 0;
        if (!Bytes(&length, 2)) return false;
        if (length == 0 || length > kFaceMaxNameLength) return Fail("a name's length is out of range");
        if (length > Left()) return Fail("a name runs past the data");
        const char* text = reinterpret_cast<const char*>(m_pData + m_nAt);
        if (std::memchr(text, 0, length) != nullptr) return Fail("a name holds a zero byte");
        if (!out.Assign(text, length)) return Fail("memory ran out");
        m_nAt += length;
        return true;
    }
    // The header: magic, version, and the size, which must be the data's size.
    bool Header(const char (&magic)[4]) {
        char read[4];
        uint32_t version = 0, size = 0;
        if (!Bytes(read, 4) || std::memcmp(read, magic, 4) != 0) return Fail("the magic is wrong");
        if (!U32(version) || version != kFaceFormatVersion) return Fail("the version is not supported");
        if (!U32(size) || size != m_nSize) return Fail("the stored size is not the data's size");
        return true;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nAt = 0;
    const char* m_pKind;
    bool m_bOk = true;
};

// The smallest records: a name (2 + 1 bytes), a curve (name, count), an animation (name, two
// times, count), a group (name, count).
constexpr size_t kMinName = 3;
constexpr size_t kMinCurve = kMinName + 4;
constexpr size_t kMinAnimation = kMinName + 12;
constexpr size_t kMinGroup = kMinName + 4;

bool ReadNames(FaceReader& reader, FaceArray<FaceName>& out) {
    uint32_t n = 0;
    if (!reader.Count(n, kMinName)) return false;
    if (!out.Grow(n)) return reader.Fail("memory ran out");
    for (FaceName& name : out) {
        if (!reader.Name(name)) return false;
    }
    return true;
}

bool ReadCurve(FaceReader& reader, FaceCurve& curve) {
    uint32_t keys = 0;
    if (!reader.Name(curve.m_Target) || !reader.Count(keys, kFaceKeySize)) return false;
    if (!curve.m_aKeys.Grow(keys)) return reader.Fail("memory ran out");
    for (uint32_t k = 0; k < keys; ++k) {
        FaceKey& key = curve.m_aKeys[k];
        if (!reader.F32(key.m_fTime) || !reader.F32(key.m_fValue) || !reader.F32(key.m_fSlopeIn) || !reader.F32(key.m_fSlopeOut)) {
            return false;
        }
        if (k != 0 && key.m_fTime < curve.m_aKeys[k - 1].m_fTime) return reader.Fail("a curve's keys are not in time order");
    }
    return true;
}

bool ReadAnimation(FaceReader& reader, FaceAnimation& animation, const FaceAnimSet* set) {
    uint32_t curves = 0;
    animation.m_pSet = set;
    if (!reader.Name(animation.m_Name) || !reader.F32(animation.m_fStartTime) || !reader.F32(animation.m_fEndTime)) return false;
    if (animation.m_fEndTime < animation.m_fStartTime) return reader.Fail("an animation ends before it starts");
    if (!reader.Count(curves, kMinCurve)) return false;
    if (!animation.m_aCurves.Grow(curves)) return reader.Fail("memory ran out");
    for (FaceCurve& curve : animation.m_aCurves) {
        if (!ReadCurve(reader, curve)) return false;
    }
    return true;
}

bool ReadGroup(FaceReader& reader, FaceAnimGroup& group, const FaceAnimSet* set) {
    uint32_t animations = 0;
    if (!reader.Name(group.m_Name) || !reader.Count(animations, kMinAnimation)) return false;
    if (!group.m_aAnimations.Grow(animations)) return reader.Fail("memory ran out");
    for (FaceAnimation& animation : group.m_aAnimations) {
        if (!ReadAnimation(reader, animation, set)) return false;
    }
    return true;
}

template <typename T>
uint32_t IndexOf(const FaceArray<T*>& list, const T* item) {
    for (uint32_t i = 0; i < list.Size(); ++i) {
        if (list[i] == item) return i;
    }
    return list.Size();
}

} // namespace

// ---- curves and groups ------------------------------------------------------------------------

float FaceCurve::Evaluate(float time) const {
    const uint32_t n = m_aKeys.Size();
    if (n == 0) return 0.0f;
    if (!(time > m_aKeys[0].m_fTime)) return m_aKeys[0].m_fValue;
    if (time >= m_aKeys[n - 1].m_fTime) return m_aKeys[n - 1].m_fValue;
    uint32_t lo = 0, hi = n - 1; // keys[lo].time < time < keys[hi].time
    while (hi - lo > 1) {
        const uint32_t mid = (lo + hi) / 2;
        if (m_aKeys[mid].m_fTime <= time) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const FaceKey& a = m_aKeys[lo];
    const FaceKey& b = m_aKeys[hi];
    const float span = b.m_fTime - a.m_fTime;
    if (!(span > 0.0f)) return b.m_fValue;
    const float u = (time - a.m_fTime) / span, u2 = u * u, u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f, h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2, h11 = u3 - u2;
    return h00 * a.m_fValue + h10 * span * a.m_fSlopeOut + h01 * b.m_fValue + h11 * span * b.m_fSlopeIn;
}

const FaceAnimation* FaceAnimGroup::Find(const char* name) const {
    for (const FaceAnimation& animation : m_aAnimations) {
        if (FaceNameEquals(animation.m_Name.CStr(), name)) return &animation;
    }
    return nullptr;
}

// ---- sets -----------------------------------------------------------------------------------

FaceAnimSet::FaceAnimSet() { face_detail::CountObject(1); }
FaceAnimSet::~FaceAnimSet() { face_detail::CountObject(-1); }

FaceAnimSet* FaceLoadAnimSet(const uint8_t* data, size_t size) {
    if (!FaceIsStarted()) return nullptr;
    void* memory = FaceAllocate(sizeof(FaceAnimSet), alignof(FaceAnimSet));
    if (memory == nullptr) return nullptr;
    FaceAnimSet* set = new (memory) FaceAnimSet();
    FaceReader reader(data, data != nullptr ? size : 0, "set");
    if (reader.Header(kFaceAnimSetMagic) && reader.Name(set->m_Name) && ReadGroup(reader, set->m_Group, set) &&
        (reader.AtEnd() || reader.Fail("bytes follow the set's group"))) {
        return set;
    }
    set->~FaceAnimSet();
    FaceFree(memory);
    return nullptr;
}

void FaceDestroyAnimSet(FaceAnimSet* set) {
    if (set == nullptr) return;
    {
        std::lock_guard<std::mutex> lock(g_MountLock);
        while (!set->m_aHolders.IsEmpty()) set->m_aHolders[0]->Unmount(set);
    }
    set->~FaceAnimSet();
    FaceFree(set);
}

// ---- actors ---------------------------------------------------------------------------------

FaceActor::FaceActor() { face_detail::CountObject(1); }
FaceActor::~FaceActor() { face_detail::CountObject(-1); }

FaceActor* FaceLoadActor(const uint8_t* data, size_t size) {
    if (!FaceIsStarted()) return nullptr;
    void* memory = FaceAllocate(sizeof(FaceActor), alignof(FaceActor));
    if (memory == nullptr) return nullptr;
    FaceActor* actor = new (memory) FaceActor();
    FaceReader reader(data, data != nullptr ? size : 0, "actor");
    uint32_t groups = 0;
    bool ok = reader.Header(kFaceActorMagic) && reader.Name(actor->m_Name) && ReadNames(reader, actor->m_aBones) &&
              ReadNames(reader, actor->m_aTargets) && reader.Count(groups, kMinGroup);
    if (ok && !actor->m_aGroups.Grow(groups)) ok = reader.Fail("memory ran out");
    for (uint32_t g = 0; ok && g < groups; ++g) ok = ReadGroup(reader, actor->m_aGroups[g], nullptr);
    if (ok && (reader.AtEnd() || reader.Fail("bytes follow the actor's groups"))) return actor;
    actor->~FaceActor();
    FaceFree(memory);
    return nullptr;
}

void FaceDestroyActor(FaceActor* actor) {
    if (actor == nullptr) return;
    actor->UnmountAllAnimSets();
    {
        // Instances left behind lose their actor: from now on they play nothing.
        std::lock_guard<std::recursive_mutex> lock(actor->m_Lock);
        for (FaceActorInstance* instance : actor->m_aInstances) {
            instance->m_aPlays.Clear();
            instance->m_pActor = nullptr;
        }
    }
    actor->~FaceActor();
    FaceFree(actor);
}

int32_t FaceActor::FindTarget(const char* name) const {
    for (uint32_t i = 0; i < m_aTargets.Size(); ++i) {
        if (FaceNameEquals(m_aTargets[i].CStr(), name)) return int32_t(i);
    }
    return -1;
}

uint32_t FaceActor::GetGroupCount() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_aGroups.Size() + m_aMounted.Size();
}

const FaceAnimGroup* FaceActor::GetGroup(uint32_t i) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (i < m_aGroups.Size()) return &m_aGroups[i];
    i -= m_aGroups.Size();
    return i < m_aMounted.Size() ? &m_aMounted[i]->m_Group : nullptr;
}

const FaceAnimation* FaceActor::FindAnimation(const char* name) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const uint32_t groups = GetGroupCount();
    for (uint32_t g = 0; g < groups; ++g) {
        if (const FaceAnimation* animation = GetGroup(g)->Find(name)) return animation;
    }
    return nullptr;
}

bool FaceActor::HoldsAnimSet(const char* name) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (const FaceAnimSet* set : m_aMounted) {
        if (FaceNameEquals(set->GetName(), name)) return true;
    }
    return false;
}

bool FaceActor::HoldsAnimSet(const FaceAnimSet* set) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return IndexOf(m_aMounted, set) < m_aMounted.Size();
}

bool FaceActor::MountAnimSet(FaceAnimSet* set) {
    if (set == nullptr) return false;
    std::lock_guard<std::mutex> mount(g_MountLock);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (HoldsAnimSet(set->GetName())) return false;
    if (!m_aMounted.Reserve(m_aMounted.Size() + 1) || !set->m_aHolders.PushBack(this)) return false;
    m_aMounted.PushBack(set);
    return true;
}

bool FaceActor::Unmount(FaceAnimSet* set) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const uint32_t i = IndexOf(m_aMounted, set);
    if (i == m_aMounted.Size()) return false;
    for (FaceActorInstance* instance : m_aInstances) instance->StopAnimationsOf(set);
    m_aMounted.RemoveAt(i);
    const uint32_t h = IndexOf(set->m_aHolders, this);
    if (h < set->m_aHolders.Size()) set->m_aHolders.RemoveAt(h);
    return true;
}

bool FaceActor::UnmountAnimSet(FaceAnimSet* set) {
    if (set == nullptr) return false;
    std::lock_guard<std::mutex> mount(g_MountLock);
    return Unmount(set);
}

void FaceActor::UnmountAllAnimSets() {
    std::lock_guard<std::mutex> mount(g_MountLock);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    while (!m_aMounted.IsEmpty()) Unmount(m_aMounted[m_aMounted.Size() - 1]);
}

} // namespace platform
