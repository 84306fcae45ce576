#pragma once
// ZDisableGridArea: level markup that lists volume entities. While the area is applied, every
// waypoint inside one of its volumes is invalid in the grid manager's validity field (the next
// validity job takes it in). An area with m_bDisabledFromStart applies itself when it starts; its
// input pins "Disable" (apply) and "Enable" (withdraw) act while it runs; stopping withdraws it.
// Applied areas enter themselves into the AI grid manager's table (at most 16; a seventeenth is
// applied but not listed).
#include <cstdint>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ITriggerVolume.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"

class ZDisableGridArea : public ZEntityImpl {
public:
    static constexpr uint8_t kStateActive = 0x1;
    static constexpr uint8_t kStateApplied = 0x2;
    static constexpr uint32_t kApplyPinID = Crc32Of("Disable");
    static constexpr uint32_t kWithdrawPinID = Crc32Of("Enable");

    explicit ZDisableGridArea(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZDisableGridArea() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDisableGridArea>(), this); }
    void* QueryInterface(TypeID type) override {
        return type == TypeOf<ZDisableGridArea>() ? this : ZEntityImpl::QueryInterface(type);
    }

    void Start() override;
    void Stop() override;

    // Enters the area into the table (when there is room) and records a validity change; nothing
    // when it is applied already.
    void Apply();
    // Takes the area out of the table and records a validity change; nothing when it is not
    // applied.
    void Withdraw();
    void OnApplyPin();
    void OnWithdrawPin();

    bool IsActive() const { return (m_nState & kStateActive) != 0; }
    bool IsApplied() const { return (m_nState & kStateApplied) != 0; }
    static TypeID StaticTypeID() { return TypeOf<ZDisableGridArea>(); }

    TArray<TEntityRef<ITriggerVolume>> m_aVolumes;
    bool m_bDisabledFromStart = false;
    uint8_t m_nState = 0;
};
