#pragma once
// The fixture of the logic entity tests: the process-wide managers a scene has (game clock, game
// loop with its frame registries, named game events, activation, bool conditions, timers, rooms,
// float values, value entities), the module's types, entities built on their reflected types as
// the native blueprint builds them, the lifecycle passes, and a recorder entity that notes every
// signal it receives on the pins it is connected to.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "game/logic/GameLogicTypes.h"
#include "game/logic/LogicEntity.h"
#include "game/logic/ZValueFloat.h"
#include "game/logic/ZValueInt.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/main/levelflow/ZLevelManagerState.h"
#include "game/utilities/ZTimerManager.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/math/SColor.h"
#include "runtime/core/math/SVector.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/NativeEntityType.h"
#include "runtime/entity/ZActivationManager.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZEntitySlotTable.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/render/ZRoomManager.h"
#include "runtime/testlogic/ZValueFloatManager.h"

namespace logic_test {

// One signal a recorder received.
struct SSignal {
    uint32_t m_nPin = 0;
    TypeID m_Type = nullptr;
    const void* m_pData = nullptr;
    bool m_bValue = false;
    int32_t m_nValue = 0;
    float m_fValue = 0.0f;
    SColorRGB m_Color{0, 0, 0};
    SVector3 m_Vector{0, 0, 0};
};

// An entity that records the signals of the pins connected to it (its input pin of each id is
// connected to the source's output pin of the same id).
class ZSignalRecorder : public ZEntityImpl {
public:
    explicit ZSignalRecorder(const ZEntityType* type) : ZEntityImpl(SEntityConstructionArgs::ForType(type)) {}

    void OnSignal(const ZVariantRef* argument, uint32_t pin) {
        SSignal s;
        s.m_nPin = pin;
        if (argument != nullptr) {
            s.m_Type = argument->m_TypeID;
            s.m_pData = argument->m_pData;
            if (const bool* b = argument->As<bool>()) s.m_bValue = *b;
            if (const int32_t* i = argument->As<int32_t>()) s.m_nValue = *i;
            if (const float* f = argument->As<float>()) s.m_fValue = *f;
            if (const SColorRGB* c = argument->As<SColorRGB>()) s.m_Color = *c;
            if (const SVector3* v = argument->As<SVector3>()) s.m_Vector = *v;
            if (const SVector2* v = argument->As<SVector2>()) s.m_Vector = SVector3{v->x, v->y, 0};
        }
        m_aSignals.push_back(s);
    }

    // The signals of one pin, in order.
    std::vector<SSignal> Of(const char* pin) const {
        std::vector<SSignal> out;
        for (const SSignal& s : m_aSignals) {
            if (s.m_nPin == Crc32Of(pin)) out.push_back(s);
        }
        return out;
    }
    size_t Count(const char* pin) const { return Of(pin).size(); }
    // The pins in the order they were signalled.
    std::vector<uint32_t> Pins() const {
        std::vector<uint32_t> out;
        for (const SSignal& s : m_aSignals) out.push_back(s.m_nPin);
        return out;
    }
    void Clear() { m_aSignals.clear(); }

    std::vector<SSignal> m_aSignals;
};

class LogicTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        clock = std::make_unique<ZGameTimeManager>();
        activation = std::make_unique<ZActivationManager>();
        events = std::make_unique<ZNamedGameEventManager>();
        loop = std::make_unique<ZGameLoopManager>();
        conditions = std::make_unique<ZBoolConditionManager>();
        timers = std::make_unique<ZTimerManager>();
        rooms = std::make_unique<ZRoomManager>();
        SetRoomManager(rooms.get());
        floats = std::make_unique<ZValueFloatManager>();
        values = std::make_unique<ZValueEntityManager>();
        values->RegisterWithEngine();
        RegisterGameLogicModuleTypes();
        SetLevelManagerState(eLevelManagerState_Playing);
        SetStartingFromSave(false);
        SetSceneBeingCleared(false);
        recorderType = ZEntityType::New();
        recorderType->EnsureOwnTables(ZEntityType::SHARED_INPUT_PINS);
        recorder = std::make_unique<ZSignalRecorder>(recorderType);
    }
    void TearDown() override {
        recorder.reset();
        ZEntityType::Delete(recorderType);
        values.reset();
        floats.reset();
        SetRoomManager(nullptr);
        rooms.reset();
        timers.reset();
        conditions.reset();
        loop.reset();
        events.reset();
        activation.reset();
        clock.reset();
        types.clear();
        SetLevelManagerState(eLevelManagerState_Disabled);
        SetPinSignallingEnabled(true);
        DestroyEntitySlotTable();
    }

    // An entity of a registered logic class, constructed on the class's shared record.
    template <typename T>
    std::unique_ptr<T> Make() {
        std::unique_ptr<SNativeEntityType>& type = types[TypeOf<T>()];
        if (!type) {
            type = std::make_unique<SNativeEntityType>();
            EXPECT_TRUE(BuildNativeEntityType(GetTypeInfo(TypeOf<T>()), nullptr, *type));
        }
        return std::make_unique<T>(SEntityConstructionArgs::ForType(type->m_pType));
    }
    // The factory's passes: init (bit 0x1), post-init (0x2) and deinit (0x8).
    static void Init(ZEntityImpl& e) {
        e.Init();
        e.SetEntityStateBits(ZEntityImpl::STATE_INITIALIZED);
    }
    static void Start(ZEntityImpl& e) {
        Init(e);
        e.PostInit();
        e.SetEntityStateBits(ZEntityImpl::STATE_POST_INITIALIZED);
    }
    // The init pass's filing with the activation manager, then an activation pass.
    void Activate(ZEntityImpl& e) {
        activation->RegisterEntity(&e, e.GetActivationPriority());
        activation->Activate();
    }
    static void Stop(ZEntityImpl& e) {
        e.Deinit();
        e.SetEntityStateBits(ZEntityImpl::STATE_DEINITIALIZED);
    }

    // Started holders of a value.
    std::unique_ptr<ZValueInt> Int(int32_t value) {
        auto e = Make<ZValueInt>();
        e->m_nValue = value;
        Start(*e);
        return e;
    }
    std::unique_ptr<ZValueFloat> Float(float value) {
        auto e = Make<ZValueFloat>();
        e->m_fValue = value;
        Start(*e);
        return e;
    }

    // Connects the source's output pin to the recorder's input pin of the same id.
    void Listen(ZEntityImpl& source, const char* pin) { Listen(source, Crc32Of(pin)); }
    void Listen(ZEntityImpl& source, uint32_t pin) {
        if (recorderType->FindInputPin(pin) == nullptr) {
            handlers.push_back(MakeStandardPinHandler(&ZSignalRecorder::OnSignal, pin));
            SEntityPinEntry entry;
            entry.m_nOffset = -int64_t(sizeof(void*));
            entry.m_pHandler = &handlers.back();
            entry.m_nPinID = pin;
            recorderType->m_pInputPins->PushBack(std::move(entry));
        }
        ZEntityType* owned = source.GetOwnEntityType(ZEntityType::SHARED_OUTPUT_PIN_CONNECTIONS);
        const ZEntityRef from = source.GetEntityRef();
        ASSERT_TRUE(ZEntityRef::ConnectPins(from.DistanceTo(recorder->GetEntityRef()), owned, pin, recorderType, pin,
                                            ZVariant()));
    }

    // Sets a property through the entity system, with notification (the setters react).
    template <typename V>
    static bool Set(ZEntityImpl& e, const char* name, const V& value) {
        const ZVariantRef argument(value);
        return e.GetEntityRef().SetProperty(Crc32Of(name), &argument, true);
    }
    // Signals an input pin with a typed argument, or with none.
    template <typename V>
    static bool Pin(ZEntityImpl& e, const char* name, const V& value) {
        const ZVariantRef argument(value);
        return e.GetEntityRef().SignalInputPin(Crc32Of(name), &argument);
    }
    static bool Pin(ZEntityImpl& e, const char* name) {
        const ZVariantRef none;
        return e.GetEntityRef().SignalInputPin(Crc32Of(name), &none);
    }

    // One frame of the per-frame registry in the play state, after the clock advanced by ticks.
    void Frame(int64_t gameTicks = 0, EPlayMode state = ePlayMode_Playing) {
        clock->m_nPreviousGameTime = clock->m_nGameTime;
        clock->m_nGameTime += gameTicks;
        clock->m_nRealTime += gameTicks;
        SGameUpdateEvent event = clock->GetFrameUpdateEvent();
        loop->GetFrameUpdateRegistry()->RunUpdates(event, state);
    }

    template <typename I, typename T>
    static TEntityRef<I> Ref(T& e) {
        return TEntityRef<I>(e.GetEntityRef());
    }

    std::unique_ptr<ZGameTimeManager> clock;
    std::unique_ptr<ZActivationManager> activation;
    std::unique_ptr<ZNamedGameEventManager> events;
    std::unique_ptr<ZGameLoopManager> loop;
    std::unique_ptr<ZBoolConditionManager> conditions;
    std::unique_ptr<ZTimerManager> timers;
    std::unique_ptr<ZRoomManager> rooms;
    std::unique_ptr<ZValueFloatManager> floats;
    std::unique_ptr<ZValueEntityManager> values;
    std::map<TypeID, std::unique_ptr<SNativeEntityType>> types;
    ZEntityType* recorderType = nullptr;
    std::deque<SEntityPinHandler> handlers;
    std::unique_ptr<ZSignalRecorder> recorder;
};

} // namespace logic_test
