#pragma once
// ZEvent<R(Args...)>: a list of delegates (listeners) raised by calling every listener in order.
//
// A listener may add or remove listeners, itself included, while the event is being raised: the
// event keeps the index of the listener being called (cursor, -2 when idle) and the number of
// listeners still to call in this raise (remaining, the current one included), and removal
// corrects both. Each listener is copied before it is called, so removing itself is safe.
// Listeners added during a raise are not called in that raise. A raise of the same event from
// inside a listener walks all listeners from the first; the outer raise then ends after the
// listener that raised it.
//
// Not thread-safe; at most 32767 listeners.
#include <cstddef>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"

template <typename Signature>
class ZEvent;

template <typename R, typename... Args>
class ZEvent<R(Args...)> {
public:
    using Delegate = ZDelegate<R(Args...)>;
    static constexpr int16_t kIdle = -2;

    ZEvent() = default;
    // A copy takes the listeners, not the raise position.
    ZEvent(const ZEvent& other) : m_aListeners(other.m_aListeners) {}
    ZEvent& operator=(const ZEvent& other) {
        if (this != &other) {
            RemoveAllListeners();
            m_aListeners = other.m_aListeners;
        }
        return *this;
    }

    // Appends a copy of the delegate (duplicates are not checked) and returns the stored one.
    Delegate* AddListener(const Delegate& delegate) { return m_aListeners.PushBack(delegate); }

    bool HasListener(const Delegate& delegate) const { return m_aListeners.Contains(delegate); }

    // Removes the first equal delegate, if any, and corrects the raise position.
    void RemoveListener(const Delegate& delegate) {
        Delegate* found = m_aListeners.Find(delegate);
        if (found == m_aListeners.End()) return;
        const int32_t i = int32_t(found - m_aListeners.Data());
        m_aListeners.EraseAt(found);
        if (m_nCursor == kIdle) return;
        if (i <= m_nCursor) {
            // Called already, or being called: the next step continues with the listener that
            // moved into its place.
            --m_nCursor;
        } else if (i < m_nCursor + m_nRemaining) {
            // Pending: it will not be called, and no other listener is skipped.
            --m_nRemaining;
        }
        // Above that: added during this raise; nothing to correct. The first listener added
        // during the raise (index cursor + remaining) counts as added too, so every listener
        // that existed when the raise began is still called.
    }

    // Removes every listener; a raise in progress ends after the current listener.
    void RemoveAllListeners() {
        m_aListeners.Clear();
        if (m_nCursor != kIdle) {
            m_nCursor = -1;
            m_nRemaining = 0;
        }
    }

    // Calls every listener with the arguments.
    void Invoke(Args... args) {
        m_nCursor = 0;
        m_nRemaining = int16_t(m_aListeners.Size());
        while (m_nRemaining > 0) {
            // Read the storage afresh: an earlier listener may have grown the array.
            if (m_nCursor < 0 || uint32_t(m_nCursor) >= m_aListeners.Size()) break;
            const Delegate local = m_aListeners.Data()[m_nCursor];
            local(args...);
            ++m_nCursor;
            --m_nRemaining;
        }
        m_nCursor = kIdle;
    }
    void operator()(Args... args) { Invoke(args...); }

    // For observable values whose record keeps a raising flag: the flag is 1 for the duration of
    // the raise and 0 afterwards.
    void InvokeGuarded(uint8_t* raisingFlag, Args... args) {
        *raisingFlag = 1;
        Invoke(args...);
        *raisingFlag = 0;
    }

    uint32_t GetListenerCount() const { return m_aListeners.Size(); }
    const TArray<Delegate>& GetListeners() const { return m_aListeners; }
    int16_t GetCursor() const { return m_nCursor; }
    int16_t GetRemaining() const { return m_nRemaining; }
    bool IsRaising() const { return m_nCursor != kIdle; }

private:
    TArray<Delegate> m_aListeners;
    int16_t m_nCursor = kIdle;
    int16_t m_nRemaining = 0;

    friend struct ZEventLayout;
};

struct ZEventLayout {
    using E = ZEvent<void()>;
    static_assert(offsetof(E, m_aListeners) == 0);
    static_assert(offsetof(E, m_nCursor) == 24);
    static_assert(offsetof(E, m_nRemaining) == 26);
    static_assert(sizeof(E) == 32);
};
