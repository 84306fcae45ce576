#pragma once
// Facial-animation actors and animation sets: what FaceLoadActor and FaceLoadAnimSet read from the
// resource bytes (FaceFormat.h). An actor has bones, targets and animation groups; sets mounted
// into it add one group each, after its own. Plays run on actor instances (FaceActorInstance.h).
//
// Actors and sets are made on any thread (the host's install threads). Mounts and unmounts take
// the runtime's one mount lock and then the actor's lock; everything an instance does takes its
// actor's lock, so a set may be unmounted on one thread while another updates an instance.
#include <cstdint>
#include <mutex>

#include "platform/face/FaceObjects.h"

namespace platform {

class FaceActor;
class FaceActorInstance;
class FaceAnimSet;

struct FaceKey {
    float m_fTime;
    float m_fValue;
    float m_fSlopeIn;
    float m_fSlopeOut;
};
static_assert(sizeof(FaceKey) == 16);

struct FaceCurve {
    FaceName m_Target;
    FaceArray<FaceKey> m_aKeys;

    // The value at a time: the Hermite segment between the keys around it (the slope out of the
    // earlier key, the slope in of the later one); the first key's value before it, the last's
    // after it; 0 without keys.
    float Evaluate(float time) const;
};

struct FaceAnimation {
    FaceName m_Name;
    float m_fStartTime = 0.0f;
    float m_fEndTime = 0.0f;
    FaceArray<FaceCurve> m_aCurves;
    // The set the animation comes from (null for the actor's own).
    const FaceAnimSet* m_pSet = nullptr;
};

struct FaceAnimGroup {
    FaceName m_Name;
    FaceArray<FaceAnimation> m_aAnimations;

    // The first animation whose name equals the name (case of ASCII letters aside), or null.
    const FaceAnimation* Find(const char* name) const;
};

class FaceAnimSet {
public:
    ~FaceAnimSet();
    const char* GetName() const { return m_Name.CStr(); }
    const FaceAnimGroup& GetGroup() const { return m_Group; }

private:
    friend FaceAnimSet* FaceLoadAnimSet(const uint8_t*, size_t);
    friend void FaceDestroyAnimSet(FaceAnimSet*);
    friend class FaceActor;
    FaceAnimSet();

    FaceName m_Name;
    FaceAnimGroup m_Group;
    FaceArray<FaceActor*> m_aHolders;  // the actors the set is mounted in (under the mount lock)
};

class FaceActor {
public:
    ~FaceActor();
    const char* GetName() const { return m_Name.CStr(); }

    uint32_t GetBoneCount() const { return m_aBones.Size(); }
    const char* GetBoneName(uint32_t i) const { return i < m_aBones.Size() ? m_aBones[i].CStr() : ""; }
    uint32_t GetTargetCount() const { return m_aTargets.Size(); }
    const char* GetTargetName(uint32_t i) const { return i < m_aTargets.Size() ? m_aTargets[i].CStr() : ""; }
    // The index of the target of the name (case aside), -1 when none.
    int32_t FindTarget(const char* name) const;

    // Groups: the actor's own (the default first), then one per mounted set in mount order.
    uint32_t GetGroupCount();
    // Group i, or null. The pointer holds until the next mount or unmount.
    const FaceAnimGroup* GetGroup(uint32_t i);
    // The first animation of the name in the groups in order (the default group first), or null.
    const FaceAnimation* FindAnimation(const char* name);

    // Whether a set of that name is mounted.
    bool HoldsAnimSet(const char* name);
    bool HoldsAnimSet(const FaceAnimSet* set);
    // Mounts the set unless one of its name is mounted already (false then, and for null).
    bool MountAnimSet(FaceAnimSet* set);
    // Unmounts the set; the plays of its animations on the actor's instances stop. False when it
    // was not mounted.
    bool UnmountAnimSet(FaceAnimSet* set);
    void UnmountAllAnimSets();

private:
    friend FaceActor* FaceLoadActor(const uint8_t*, size_t);
    friend void FaceDestroyActor(FaceActor*);
    friend void FaceDestroyAnimSet(FaceAnimSet*);
    friend class FaceActorInstance;
    FaceActor();
    // Under the mount lock.
    bool Unmount(FaceAnimSet* set);

    FaceName m_Name;
    FaceArray<FaceName> m_aBones;
    FaceArray<FaceName> m_aTargets;
    FaceArray<FaceAnimGroup> m_aGroups;
    std::recursive_mutex m_Lock;             // the mounted list, instances and their plays
    FaceArray<FaceAnimSet*> m_aMounted;
    FaceArray<FaceActorInstance*> m_aInstances;
};

// Reads an actor from its resource bytes; null (with a message to the log listener) when the
// runtime is not started or the bytes are not a well-formed actor.
FaceActor* FaceLoadActor(const uint8_t* data, size_t size);
// Unmounts every set, then destroys the actor; its instances must be destroyed first.
void FaceDestroyActor(FaceActor* actor);
FaceAnimSet* FaceLoadAnimSet(const uint8_t* data, size_t size);
// Unmounts the set from every actor that holds it, then destroys it.
void FaceDestroyAnimSet(FaceAnimSet* set);

} // namespace platform
