#pragma once
// ZSoundJumpPointAmbience: when the hero is placed at its jump point (IJumpPointAction::Execute) and
// its ambience element is set, every ambience stops at once, the last-passed sound gate is forgotten
// and its ambience becomes the active one at once.
#include "runtime/audio_wwise/ISoundAmbienceElement.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/gameentities/GameEntityInterfaces.h"

class ZSoundJumpPointAmbience : public ZEntityImpl, public IJumpPointAction {
public:
    explicit ZSoundJumpPointAmbience(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSoundJumpPointAmbience>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Execute() override;

    static TypeID StaticTypeID() { return TypeOf<ZSoundJumpPointAmbience>(); }

    TEntityRef<ISoundAmbienceElement> m_JumpPointAmbience;
};
