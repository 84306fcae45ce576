#include "tools/entityauthoring/AuthoringTestEntities.h"

#include "platform/os/Thread.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZSpatialEntity.h"

// ---- the emitter ----------------------------------------------------------------------------------

void* ZTestEmitterEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZTestEmitterEntity>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

void ZTestEmitterEntity::OnFire() {
    ++m_nFired;
    const ZVariantRef payload(m_nPayload);
    SignalOutputPin(kOutPin, &payload);
}

void ZTestEmitterEntity::OnFireValue(const ZVariantRef* argument, uint32_t) {
    ++m_nFired;
    SignalOutputPin(kOutPin, argument);
}

// ---- the probe ----------------------------------------------------------------------------------

ZTestProbeEntity::ZTestProbeEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) { ++s_nLive; }

ZTestProbeEntity::~ZTestProbeEntity() { --s_nLive; }

void* ZTestProbeEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZTestProbeEntity>()) return this;
    if (type == TypeOf<ITestProbe>()) return static_cast<ITestProbe*>(this);
    return ZEntityImpl::QueryInterface(type);
}

void ZTestProbeEntity::Init() {
    ++m_nInits;
    m_nInitThread = platform::GetCurrentThreadId();
    ZEntityImpl::Init();
}

void ZTestProbeEntity::PostInit() {
    ++m_nPostInits;
    ZEntityImpl::PostInit();
}

void ZTestProbeEntity::Deinit() {
    ++m_nDeinits;
    ZEntityImpl::Deinit();
}

void ZTestProbeEntity::OnReceive(const ZVariantRef* argument, uint32_t pin) {
    STestProbeSignal signal;
    signal.m_nPin = pin;
    if (argument != nullptr && argument->m_pData != nullptr && argument->m_TypeID != TypeOf<void>()) {
        signal.m_Argument.Assign(*argument);
    }
    m_aReceived.PushBack(std::move(signal));
}

uint32_t ZTestProbeEntity::CountSignals(uint32_t pin) const {
    uint32_t count = 0;
    for (const STestProbeSignal& signal : m_aReceived) count += signal.m_nPin == pin ? 1 : 0;
    return count;
}

// ---- the wide aspect ---------------------------------------------------------------------------

void* ZTestWideAspect::QueryInterface(TypeID type) {
    if (type == TypeOf<ZTestWideAspect>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

// ---- registration -------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_EmitterName("ZTestEmitterEntity");
constinit STypeNameBuffer s_ProbeName("ZTestProbeEntity");
constinit STypeNameBuffer s_ProbeInterfaceName("ITestProbe");
constinit STypeNameBuffer s_WideName("ZTestWideAspect");
ZClassTypeInfo s_EmitterType, s_ProbeType, s_ProbeInterfaceType, s_WideType;

constinit TTemplateTypeNameBuffer<1> s_EntityRefArrayName("TArray", TypeOf<ZEntityRef>());
ZArrayTypeInfo s_EntityRefArrayType = MakeArrayTypeInfo<ZEntityRef>(s_EntityRefArrayName);
constinit TTemplateTypeNameBuffer<1> s_ProbeRefArrayName("TArray", TypeOf<TEntityRef<ITestProbe>>());
ZArrayTypeInfo s_ProbeRefArrayType = MakeArrayTypeInfo<TEntityRef<ITestProbe>>(s_ProbeRefArrayName);

void Describe() {
    static const STypeBase s_aImplBase[] = {{TypeOf<ZEntityImpl>(), 0}};

    static const SEntityPropertyRecord s_Payload = EntityProperty<ZTestEmitterEntity, &ZTestEmitterEntity::m_nPayload>(
        PROPERTY_ENTITY);
    static STypeMember s_aEmitterMembers[] = {MakeEntityMember("m_nPayload", s_Payload)};
    static const STypeConstructor s_aEmitterConstructors[] = {MakeEntityConstructor<ZTestEmitterEntity>()};
    static const STypeBase s_aEmitterInterfaces[] = {{TypeOf<ZTestEmitterEntity>(), 0}, {TypeOf<IEntity>(), 0}};
    static const STypeHandler s_aEmitterPins[] = {
        MakeInputPinRecord(ZTestEmitterEntity::kFirePin, MakePinHandler(&ZTestEmitterEntity::OnFire)),
        MakeInputPinRecord(ZTestEmitterEntity::kFireValuePin,
                           MakeStandardPinHandler(&ZTestEmitterEntity::OnFireValue, ZTestEmitterEntity::kFireValuePin)),
    };
    DescribeEntityClass<ZTestEmitterEntity>(s_EmitterType, s_EmitterName,
                                            {s_aEmitterMembers, 1, s_aEmitterConstructors, 1, s_aImplBase, 1,
                                             s_aEmitterInterfaces, 2, s_aEmitterPins, 2});

    static const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<ITestProbe>(s_ProbeInterfaceType, s_ProbeInterfaceName, s_aComponentBase, 1);

    using P = ZTestProbeEntity;
    static const SEntityPropertyRecord s_aRecords[] = {
        NotifyingEntityProperty<P, &P::m_fValue, &P::OnValueChanged>(PROPERTY_ENTITY | PROPERTY_PIN),
        EntityProperty<P, &P::m_nValue>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_sText>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_bFlag>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_rSpatial>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_rTarget>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_aTargets>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_aProbes>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_idResource>(PROPERTY_ENTITY),
        EntityProperty<P, &P::m_pResource>(PROPERTY_RESOURCE),
        EntityProperty<P, &P::m_nPriority>(PROPERTY_ENTITY),
    };
    static STypeMember s_aProbeMembers[] = {
        MakeEntityMember("m_fValue", s_aRecords[0]),     MakeEntityMember("m_nValue", s_aRecords[1]),
        MakeEntityMember("m_sText", s_aRecords[2]),      MakeEntityMember("m_bFlag", s_aRecords[3]),
        MakeEntityMember("m_rSpatial", s_aRecords[4]),   MakeEntityMember("m_rTarget", s_aRecords[5]),
        MakeEntityMember("m_aTargets", s_aRecords[6]),   MakeEntityMember("m_aProbes", s_aRecords[7]),
        MakeEntityMember("m_idResource", s_aRecords[8]), MakeEntityMember("m_pResource", s_aRecords[9]),
        MakeEntityMember("m_nPriority", s_aRecords[10]),
    };
    static const STypeConstructor s_aProbeConstructors[] = {MakeEntityConstructor<P>()};
    const int64_t probePart = BaseOffset<P, ITestProbe>();
    static const STypeBase s_aProbeBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<ITestProbe>(), probePart}};
    static const STypeBase s_aProbeInterfaces[] = {
        {TypeOf<P>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<ITestProbe>(), probePart}};
    static const STypeHandler s_aProbePins[] = {
        MakeInputPinRecord(P::kReceivePin, MakeStandardPinHandler(&P::OnReceive, P::kReceivePin)),
        MakeInputPinRecord(P::kReceiveOtherPin, MakeStandardPinHandler(&P::OnReceive, P::kReceiveOtherPin)),
        MakeInputPinRecord(P::kPingPin, MakePinHandler(&P::OnPing)),
    };
    static const SEntityPropertyRecord s_WideValue = EntityProperty<ZTestWideAspect, &ZTestWideAspect::m_vValue>(
        PROPERTY_ENTITY);
    static STypeMember s_aWideMembers[] = {MakeEntityMember("m_vValue", s_WideValue)};
    static const STypeConstructor s_aWideConstructors[] = {MakeEntityConstructor<ZTestWideAspect>()};
    static const STypeBase s_aWideInterfaces[] = {{TypeOf<ZTestWideAspect>(), 0}};
    DescribeEntityClass<ZTestWideAspect>(s_WideType, s_WideName,
                                         {s_aWideMembers, 1, s_aWideConstructors, 1, s_aImplBase, 1, s_aWideInterfaces, 1,
                                          nullptr, 0});

    DescribeEntityClass<P>(s_ProbeType, s_ProbeName,
                           {s_aProbeMembers, uint16_t(sizeof s_aProbeMembers / sizeof s_aProbeMembers[0]),
                            s_aProbeConstructors, 1, s_aProbeBases, 2, s_aProbeInterfaces, 3, s_aProbePins, 3});
}

} // namespace

void RegisterAuthoringTestEntityTypes() {
    RegisterEntityModuleTypes();
    static const bool s_bDescribed = (Describe(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_ProbeInterfaceType, &s_EmitterType, &s_ProbeType, &s_WideType, &s_EntityRefArrayType});
    RegisterEntityRefType<ITestProbe>();
    GetTypeRegistry()->RegisterTypeOnce(&s_ProbeRefArrayType);
}
