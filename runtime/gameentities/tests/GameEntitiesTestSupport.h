#pragma once
// Helpers of the game entity tests: the registered types, the slot table, a game loop manager whose
// frame update registry the tests run, frames of a given length, and property writes by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "runtime/core/config/Crc32.h"
#include "runtime/entity/ZBoolConditionManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZNamedGameEventManager.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/tests/EntityTestSupport.h"
#include "runtime/gameentities/GameEntitiesTypes.h"
#include "runtime/localization/testing/ZPinRecorder.h"

namespace game_entities_test {

struct SRegistered {
    SRegistered() { RegisterGameEntitiesTypes(); }
};

class GameEntities : public entity_test::SlotTableTest {
protected:
    // One frame of the given seconds of real time (and of game time unless paused), through the game
    // loop's frame update registry, with the loop's play state.
    void RunFrame(float seconds, bool gamePaused = false) {
        const int64_t ticks = int64_t(double(seconds) * 1048576.0);
        m_Clock.m_nPreviousRealTime = m_Clock.m_nRealTime;
        m_Clock.m_nRealTime += ticks;
        m_Clock.m_nRealTimeDelta = ticks;
        m_Clock.m_nPreviousGameTime = m_Clock.m_nGameTime;
        m_Clock.m_nGameTimeDelta = gamePaused ? 0 : ticks;
        m_Clock.m_nGameTime += m_Clock.m_nGameTimeDelta;
        m_Loop.GetFrameUpdateRegistry()->RunUpdates(m_Clock.GetFrameUpdateEvent(), m_Loop.GetPlayState());
    }
    void RunFrames(int32_t count, float seconds) {
        for (int32_t i = 0; i < count; ++i) RunFrame(seconds);
    }
    // The game loop playing (Start, then Resume).
    void Play() {
        if (m_Loop.GetPlayState() == ePlayMode_Stopped) m_Loop.Start();
        m_Loop.Resume();
    }

    template <typename T>
    static bool Set(ZEntityImpl& entity, const char* property, const T& value, bool notify = true) {
        const ZVariantRef argument(value);
        return entity.GetEntityRef().SetProperty(Crc32Of(property), &argument, notify);
    }
    template <typename T>
    static bool Pin(ZEntityImpl& entity, const char* pin, const T& value) {
        const ZVariantRef argument(value);
        return entity.GetEntityRef().SignalInputPin(Crc32Of(pin), &argument);
    }
    static bool Pin(ZEntityImpl& entity, const char* pin) { return entity.GetEntityRef().SignalInputPin(Crc32Of(pin), nullptr); }

    SRegistered m_Registered;
    ZGameTimeManager m_Clock;
    ZGameLoopManager m_Loop;
    ZBoolConditionManager m_Conditions;
    ZNamedGameEventManager m_NamedEvents;
};

} // namespace game_entities_test
