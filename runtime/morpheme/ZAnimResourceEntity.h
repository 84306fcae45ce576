#pragma once
// ZAnimResourceEntity: names one animation resource ("MJBA") and the name players ask for it by.
// Anim play lists (ZAnimPlayListEntity) list such entities through IAnimResourceEntity.
#include "platform/anim/AnimSource.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/AnimationResourceRecords.h"

class IAnimResourceEntity : public IComponentInterface {
public:
    ~IAnimResourceEntity() override = default;
    virtual const ZString& GetAnimName() = 0;
    // The animation source of the installed animation, or null.
    virtual platform::AnimSource* GetAnimation() = 0;
    static TypeID StaticTypeID() { return TypeOf<IAnimResourceEntity>(); }
};

class ZAnimResourceEntity : public ZEntityImpl, public IAnimResourceEntity {
public:
    explicit ZAnimResourceEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZAnimResourceEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimResourceEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    const ZString& GetAnimName() override { return m_sAnimName; }
    platform::AnimSource* GetAnimation() override;

    // Called when the animation resource changes; nothing here, for derived classes.
    virtual void OnAnimationChanged() {}
    // Calls the hook.
    virtual void OnAnimationResourceChanged() { OnAnimationChanged(); }

    static TypeID StaticTypeID() { return TypeOf<ZAnimResourceEntity>(); }

    TResourcePtr<SAnimationResource> m_animationResourceID;
    ZString m_sAnimName;
};
