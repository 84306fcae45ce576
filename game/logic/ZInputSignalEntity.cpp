#include "game/logic/ZInputSignalEntity.h"

#include "game/logic/LogicClassBuilder.h"
#include "runtime/core/reflection/ZVariant.h"

// ---- ZInputSignalEntity ---------------------------------------------------------------------------

void ZInputSignalEntity::Init() {
    ZEntityImpl::Init();
    m_nPinId = PinIdOf(m_sPinName);
}

void ZInputSignalEntity::OnSignalPin() {
    if (m_nPinId == 0 || m_nPinId == kNoPinId || m_rEntity.IsEmpty()) return;
    const ZVariantRef empty;
    m_rEntity.SignalInputPin(m_nPinId, &empty);
}

void ZInputSignalEntity::OnSignalDataPin(const ZVariantRef* argument, uint32_t) {
    if (m_nPinId == 0 || m_nPinId == kNoPinId || m_rEntity.IsEmpty()) return;
    m_rEntity.SignalInputPin(m_nPinId, argument);
}

// ---- the output classes ---------------------------------------------------------------------------

template <uint32_t InputPin>
void TOutputSignalEntityBase<InputPin>::Init() {
    ZEntityImpl::Init();
    m_nPinId = PinIdOf(m_sPinName);
    Connect();
}

template <uint32_t InputPin>
void TOutputSignalEntityBase<InputPin>::Deinit() {
    ZEntityImpl::Deinit();
    Disconnect();
}

template <uint32_t InputPin>
void TOutputSignalEntityBase<InputPin>::Connect() {
    if (m_rEntity.IsEmpty() || m_nPinId == kNoPinId || IsConnected()) return;
    ZEntityType* source = m_rEntity.GetEntityImpl()->GetOwnEntityType(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
    const ZEntityRef self = GetEntityRef();
    if (!ZEntityRef::ConnectPins(m_rEntity.DistanceTo(self), source, m_nPinId, self.GetEntityType(), InputPin,
                                 ZVariant())) {
        return;
    }
    m_ConnectedTarget.Assign(m_rEntity);
    m_nConnectedPin = m_nPinId;
}

template <uint32_t InputPin>
void TOutputSignalEntityBase<InputPin>::Disconnect() {
    if (!IsConnected()) return;
    // A target that is gone took its connections with it.
    const ZEntityRef target = m_ConnectedTarget.GetEntityRef();
    if (!target.IsEmpty()) {
        const ZEntityRef self = GetEntityRefDirect();
        ZEntityRef::DisconnectPins(target.DistanceTo(self), target.GetEntityType(), m_nConnectedPin,
                                   self.GetEntityType(), InputPin);
    }
    m_ConnectedTarget.Reset();
    m_nConnectedPin = kNoPinId;
}

template <uint32_t InputPin>
void TOutputSignalEntityBase<InputPin>::OnEntityChanged(const ZEntityRef&) {
    Disconnect();
    m_nPinId = PinIdOf(m_sPinName);
    Connect();
}

template <uint32_t InputPin>
void TOutputSignalEntityBase<InputPin>::OnPinNameChanged(const ZString&) {
    Disconnect();
    m_nPinId = PinIdOf(m_sPinName);
    Connect();
}

template class TOutputSignalEntityBase<logic_pins::kSignal>;
template class TOutputSignalEntityBase<logic_pins::kSignalData>;

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_InputName("ZInputSignalEntity");
constinit STypeNameBuffer s_OutputName("ZOutputSignalEntity");
constinit STypeNameBuffer s_OutputDataName("ZOutputSignalDataEntity");

} // namespace

void DescribeNamedPinSignalTypes(TArray<ZTypeInfo*>& out) {
    using I = ZInputSignalEntity;
    out.PushBack(TLogicClass<I>(s_InputName)
                     .Property<&I::m_rEntity>("m_rEntity", 1)
                     .Property<&I::m_sPinName, &I::OnPinNameChanged>("m_sPinName", 1)
                     .Pin(logic_pins::kSignal, MakePinHandler(&I::OnSignalPin))
                     .Pin(logic_pins::kSignalData, MakeStandardPinHandler(&I::OnSignalDataPin, 0))
                     .Done());
    using O = ZOutputSignalEntity;
    out.PushBack(TLogicClass<O>(s_OutputName)
                     .PropertyWithOld<&O::m_rEntity, &O::OnEntityChanged>("m_rEntity", 1)
                     .PropertyWithOld<&O::m_sPinName, &O::OnPinNameChanged>("m_sPinName", 1)
                     .Pin(logic_pins::kSignal, MakePinHandler(&O::OnSignalPin))
                     .Done());
    using D = ZOutputSignalDataEntity;
    out.PushBack(TLogicClass<D>(s_OutputDataName)
                     .PropertyWithOld<&D::m_rEntity, &D::OnEntityChanged>("m_rEntity", 1)
                     .PropertyWithOld<&D::m_sPinName, &D::OnPinNameChanged>("m_sPinName", 1)
                     .Pin(logic_pins::kSignalData, MakeStandardPinHandler(&D::OnSignalDataPin, 0))
                     .Done());
}
