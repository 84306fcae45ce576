#pragma once
// Entity classes for scene tests, registered by RegisterAuthoringTestEntityTypes: an emitter that
// signals an output pin, and a probe that records what reaches it (pin signals, property changes,
// lifecycle calls). Scenes authored with the kit use them to see their wiring work.
//
// ZTestEmitterEntity ("ZTestEmitterEntity"):
//   input pins  "Fire"      signals output "Out" with m_nPayload (an int32);
//               "FireValue" signals output "Out" with the pin's own argument;
//   properties  m_nPayload (int32).
// ZTestProbeEntity ("ZTestProbeEntity"), also answering ITestProbe:
//   input pins  "Receive", "ReceiveOther": record the pin and a copy of the argument;
//               "Ping": counts; m_fValue is also a pin ("m_fValue" sets the property);
//   properties  m_fValue (float32; a change with notification counts in m_nValueChanges),
//               m_nValue (int32), m_sText (ZString), m_bFlag (bool), m_rSpatial
//               (TEntityRef<ZSpatialEntity>), m_rTarget (ZEntityRef), m_aTargets
//               (TArray<ZEntityRef>), m_aProbes (TArray<TEntityRef<ITestProbe>>), m_idResource
//               (ZRuntimeResourceID), m_pResource (ZResourcePtr, an acquired resource property),
//               m_nPriority (int32: the activation priority, -1 by default);
//   records     the lifecycle calls, the thread of Init, the properties named to OnPropertyChanged;
//               s_nLive counts live probes.
// ZTestWideAspect ("ZTestWideAspect"): an entity object aligned to 16 whose interface table does
//   not list IEntity (an aspect that is not an entity of its own); property m_vValue (float4).
#include <atomic>
#include <cstdint>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/resource/ZResourcePtr.h"

class ZSpatialEntity;
class ZTestProbeEntity;

class ITestProbe : public IComponentInterface {
public:
    virtual ZTestProbeEntity* GetProbe() = 0;

    static TypeID StaticTypeID() { return TypeOf<ITestProbe>(); }
};

class ZTestEmitterEntity : public ZEntityImpl {
public:
    static constexpr uint32_t kFirePin = Crc32Of("Fire");
    static constexpr uint32_t kFireValuePin = Crc32Of("FireValue");
    static constexpr uint32_t kOutPin = Crc32Of("Out");

    explicit ZTestEmitterEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTestEmitterEntity>(), this); }
    // ZTestEmitterEntity and IEntity.
    void* QueryInterface(TypeID type) override;

    void OnFire();
    void OnFireValue(const ZVariantRef* argument, uint32_t pin);

    int32_t m_nPayload = 0;
    int32_t m_nFired = 0;

    static TypeID StaticTypeID() { return TypeOf<ZTestEmitterEntity>(); }
};

// One signal a probe received: the input pin and a copy of the argument (void without one).
struct STestProbeSignal {
    uint32_t m_nPin = 0;
    ZVariant m_Argument;
};

class ZTestProbeEntity : public ZEntityImpl, public ITestProbe {
public:
    static constexpr uint32_t kReceivePin = Crc32Of("Receive");
    static constexpr uint32_t kReceiveOtherPin = Crc32Of("ReceiveOther");
    static constexpr uint32_t kPingPin = Crc32Of("Ping");

    explicit ZTestProbeEntity(const SEntityConstructionArgs& args);
    ~ZTestProbeEntity() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTestProbeEntity>(), this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    // ZTestProbeEntity and IEntity at the entity, ITestProbe at its part.
    void* QueryInterface(TypeID type) override;
    ZTestProbeEntity* GetProbe() override { return this; }

    void Activate(uint32_t priority) override { ++m_nActivations; (void)priority; }
    void Deactivate(uint32_t) override { ++m_nDeactivations; }
    void Start() override { ++m_nStarts; }
    void Stop() override { ++m_nStops; }
    void Init() override;
    void PostInit() override;
    void Deinit() override;
    void Reset() override { ++m_nResets; }
    void OnResourcesReady() override { ++m_nResourcesReady; }
    void OnPropertyChanged(uint32_t propertyID) override { m_aChangedProperties.PushBack(propertyID); }
    int32_t GetActivationPriority() override { return m_nPriority; }

    void OnReceive(const ZVariantRef* argument, uint32_t pin);
    void OnPing() { ++m_nPings; }
    void OnValueChanged() { ++m_nValueChanges; }

    // The arguments received on a pin, in order.
    uint32_t CountSignals(uint32_t pin) const;

    float m_fValue = 0.0f;
    int32_t m_nValue = 0;
    ZString m_sText;
    bool m_bFlag = false;
    TEntityRef<ZSpatialEntity> m_rSpatial;
    ZEntityRef m_rTarget;
    TArray<ZEntityRef> m_aTargets;
    TArray<TEntityRef<ITestProbe>> m_aProbes;
    ZRuntimeResourceID m_idResource;
    ZResourcePtr m_pResource;
    int32_t m_nPriority = -1;

    TArray<STestProbeSignal> m_aReceived;
    TArray<uint32_t> m_aChangedProperties;
    int32_t m_nPings = 0, m_nValueChanges = 0, m_nInits = 0, m_nPostInits = 0, m_nDeinits = 0, m_nStarts = 0,
            m_nStops = 0, m_nActivations = 0, m_nDeactivations = 0, m_nResets = 0, m_nResourcesReady = 0;
    uint32_t m_nInitThread = 0;

    static inline std::atomic<int32_t> s_nLive{0};

    static TypeID StaticTypeID() { return TypeOf<ZTestProbeEntity>(); }
};

class alignas(16) ZTestWideAspect : public ZEntityImpl {
public:
    explicit ZTestWideAspect(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTestWideAspect>(), this); }
    // ZTestWideAspect and IEntity (as an object; the interface table it registers leaves IEntity
    // out).
    void* QueryInterface(TypeID type) override;

    float4 m_vValue{0, 0, 0, 0};

    static TypeID StaticTypeID() { return TypeOf<ZTestWideAspect>(); }
};

// Registers the three classes, ITestProbe, TEntityRef<ITestProbe> and the arrays the probe's
// properties use (once; later calls do nothing). Registers the entity module's types first.
void RegisterAuthoringTestEntityTypes();
