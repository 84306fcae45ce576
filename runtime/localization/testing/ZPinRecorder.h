#pragma once
// Test support (header only; include it from tests only): an entity that records the output pins of
// other entities. Listen(source, pin) gives the recorder an input pin of that id and connects the
// source's output pin to it; every signal is kept with a copy of its argument.
//
//   ZPinRecorder recorder;
//   recorder.Listen(*entity, Crc32Of("Out"));
//   entity->SignalOutputPin(Crc32Of("Out"), &argument);
//   EXPECT_EQ(recorder.Count(Crc32Of("Out")), 1u);
//
// The recorder must outlive the connections (destroy it after the sources).
#include <cstdint>
#include <deque>
#include <vector>

#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/entity/ZEntityType.h"

class ZPinRecorder : public ZEntityImpl {
public:
    struct SSignal {
        uint32_t m_nPin;
        ZVariant m_Value; // empty for a signal without argument
    };

    ZPinRecorder() : ZEntityImpl(SEntityConstructionArgs{}) {}

    // Records the source's output pin (the source's record becomes its own).
    void Listen(ZEntityImpl& source, uint32_t pin) {
        ZEntityType* own = GetOwnEntityType(ZEntityType::SHARED_INPUT_PINS);
        if (own->FindInputPin(pin) == nullptr) {
            m_aHandlers.push_back(MakeStandardPinHandler(&ZPinRecorder::OnPin, pin));
            SEntityPinEntry entry;
            entry.m_nOffset = -8; // the reference lies 8 bytes into the object
            entry.m_pHandler = &m_aHandlers.back();
            entry.m_nPinID = pin;
            own->m_pInputPins->PushBack(std::move(entry));
        }
        const int64_t distance = source.GetEntityRef().DistanceTo(GetEntityRef());
        ZEntityRef::ConnectPins(distance, source.GetOwnEntityType(0), pin, own, pin, ZVariant());
    }

    uint32_t Count(uint32_t pin) const {
        uint32_t count = 0;
        for (const SSignal& signal : m_aSignals) count += signal.m_nPin == pin ? 1 : 0;
        return count;
    }
    // The argument of the last signal of the pin read as T (T() when there is none or it is not a T).
    template <typename T>
    T Last(uint32_t pin) const {
        for (auto it = m_aSignals.rbegin(); it != m_aSignals.rend(); ++it) {
            if (it->m_nPin != pin) continue;
            if (it->m_Value.GetTypeID() != TypeOf<T>() || it->m_Value.GetData() == nullptr) return T();
            return *static_cast<const T*>(it->m_Value.GetData());
        }
        return T();
    }
    const std::vector<SSignal>& Signals() const { return m_aSignals; }
    void Clear() { m_aSignals.clear(); }

    void OnPin(const ZVariantRef* argument, uint32_t pin) {
        SSignal signal{pin, ZVariant()};
        if (argument != nullptr && argument->m_pData != nullptr) signal.m_Value = ZVariant(*argument);
        m_aSignals.push_back(signal);
    }

private:
    std::deque<SEntityPinHandler> m_aHandlers;
    std::vector<SSignal> m_aSignals;
};
