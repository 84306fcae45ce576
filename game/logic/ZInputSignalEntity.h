#pragma once
// The named-pin signal entities reach pins of another entity by the pin's name (a property)
// instead of by a wired connection:
//   ZInputSignalEntity       when signalled, calls the named input pin of the target entity;
//   ZOutputSignalEntity      repeats every signal of the target's named output pin on OutSignal,
//                            without argument;
//   ZOutputSignalDataEntity  the same, passing the signal's argument on to OutSignalData.
// The output classes add a run-time connection from the target's output pin to their own input
// pin (which gives the target a private copy of its connection table) and remove it again when the
// target or the name changes and when they stop or go. The target is held by a weak handle, so an
// entity whose target is already gone touches nothing of it.
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntitySlotTable.h"

namespace logic_pins {
inline constexpr uint32_t kSignal = Crc32Of("Signal");
inline constexpr uint32_t kSignalData = Crc32Of("SignalData");
inline constexpr uint32_t kOutSignal = Crc32Of("OutSignal");
inline constexpr uint32_t kOutSignalData = Crc32Of("OutSignalData");
static_assert(kSignal == 0x73A090C3u && kSignalData == 0xF321392Au && kOutSignal == 0xD9D782D4u &&
              kOutSignalData == 0x773084D5u);
} // namespace logic_pins

// The pin id of a name not computed yet.
inline constexpr uint32_t kNoPinId = 0xFFFFFFFFu;

class ZInputSignalEntity : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZInputSignalEntity)
public:
    explicit ZInputSignalEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    void Init() override;

    void OnSignalPin();
    void OnSignalDataPin(const ZVariantRef* argument, uint32_t);
    void OnPinNameChanged() { m_nPinId = PinIdOf(m_sPinName); }

    uint32_t GetPinId() const { return m_nPinId; }

    ZEntityRef m_rEntity;
    ZString m_sPinName;

private:
    uint32_t m_nPinId = kNoPinId;
};

// The shared part of the two output classes: the connection from the target's named output pin to
// the entity's own input pin (InputPin).
template <uint32_t InputPin>
class TOutputSignalEntityBase : public ZEntityImpl {
public:
    explicit TOutputSignalEntityBase(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~TOutputSignalEntityBase() override { Disconnect(); }

    void Init() override;
    void Deinit() override;

    void OnEntityChanged(const ZEntityRef& old);
    void OnPinNameChanged(const ZString& old);

    uint32_t GetPinId() const { return m_nPinId; }
    bool IsConnected() const { return m_nConnectedPin != kNoPinId; }

    ZEntityRef m_rEntity;
    ZString m_sPinName;

protected:
    void Connect();
    void Disconnect();

    uint32_t m_nPinId = kNoPinId;
    // The target and the output pin of the connection made, while there is one.
    ZAutoNullEntityRef m_ConnectedTarget;
    uint32_t m_nConnectedPin = kNoPinId;
};

class ZOutputSignalEntity final : public TOutputSignalEntityBase<logic_pins::kSignal> {
    VANTOR_LOGIC_ENTITY(ZOutputSignalEntity)
public:
    explicit ZOutputSignalEntity(const SEntityConstructionArgs& args) : TOutputSignalEntityBase(args) {}

    void OnSignalPin() { SignalOutputPin(logic_pins::kOutSignal); }
};

class ZOutputSignalDataEntity final : public TOutputSignalEntityBase<logic_pins::kSignalData> {
    VANTOR_LOGIC_ENTITY(ZOutputSignalDataEntity)
public:
    explicit ZOutputSignalDataEntity(const SEntityConstructionArgs& args) : TOutputSignalEntityBase(args) {}

    void OnSignalDataPin(const ZVariantRef* argument, uint32_t) { SignalOutputPin(logic_pins::kOutSignalData, argument); }
};

void DescribeNamedPinSignalTypes(TArray<ZTypeInfo*>& out);
