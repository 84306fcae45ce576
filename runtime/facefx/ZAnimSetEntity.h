#pragma once
// ZAnimSetEntity: names one facial animation set resource ("FXAS") for the actor instance entity
// that holds it; mounting puts the set into the actor's animation groups.
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/resource/ZResourcePtr.h"

namespace platform {
class FaceActor;
class FaceAnimSet;
} // namespace platform

class ZAnimSetEntity : public ZEntityImpl {
public:
    explicit ZAnimSetEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZAnimSetEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimSetEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // mounted = false; with an installed set and an actor, the set goes into the actor unless the
    // actor holds a set of its name already; mounted = true then, and also without an actor.
    virtual void Mount();

    // The actor the set goes into (set by the actor instance entity; null: none).
    void SetActor(platform::FaceActor* actor) { m_pActor = actor; }
    platform::FaceActor* GetActor() const { return m_pActor; }
    bool IsMounted() const { return m_bMounted; }
    // The installed set, or null.
    platform::FaceAnimSet* GetAnimSet() const;

    void OnAnimSetResourceChanged() { Mount(); }

    static TypeID StaticTypeID() { return TypeOf<ZAnimSetEntity>(); }

    TResourcePtr<platform::FaceAnimSet> m_animSetResourceID;

private:
    platform::FaceActor* m_pActor = nullptr;
    bool m_bMounted = false;
};
