#pragma once
// ZAnimPlayListEntity: the clips an anim player entity plays, in order or shuffled, and which of
// them is current (the player moves the index).
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/ZAnimResourceEntity.h"

class ZAnimPlayListEntity : public ZEntityImpl {
public:
    static constexpr uint32_t kToggleShufflePin = 0x95261752;  // "ToggleShuffle"
    static constexpr uint32_t kShufflePropertyID = 0x99997144; // "m_bShuffle"

    explicit ZAnimPlayListEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAnimPlayListEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // The animation source of the current entry; null when the list is empty, the index (read as
    // unsigned) is not below the entry count, or the entry's entity does not name an animation.
    platform::AnimSource* GetCurrentAnimation();
    uint32_t GetEntryCount() const { return m_AnimList.Size(); }
    // The name of entry i ("" for an entry without an animation resource entity).
    const ZString& GetEntryName(uint32_t i) const;

    // Sets m_bShuffle to its negation through the property system, with notification.
    void OnToggleShufflePin();

    static TypeID StaticTypeID() { return TypeOf<ZAnimPlayListEntity>(); }

    TArray<TEntityRef<IAnimResourceEntity>> m_AnimList;
    bool m_bShuffle = false;
    int32_t m_nCurrentIndex = 0;
};
