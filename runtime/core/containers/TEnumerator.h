#pragma once
// TEnumerator<T>: the engine's enumeration triple (current position, end position, the
// IEnumeratorImpl that steps from one position to the next) with the element type attached, as
// containers and the interfaces over them hand it out. The walk starts at the first element and
// is done when the current position equals the end position. The implementation's Release runs
// once, when the enumerator is destroyed; a moved-from enumerator is done and releases nothing.
//
//   for (TEnumerator<ZString> e = ini->GetConsoleCommands(); !e.IsDone(); e.Next()) Run(e.Current());
//   for (const ZString& command : ini->GetConsoleCommands()) Run(command);
//
// The positions stay valid only while the container is not changed.
#include <cstdint>

#include "runtime/core/containers/IEnumeratorImpl.h"

template <typename T>
class TEnumerator {
public:
    TEnumerator(void* current, void* end, IEnumeratorImpl* impl) : m_pCurrent(current), m_pEnd(end), m_pImpl(impl) {}
    TEnumerator(TEnumerator&& other) noexcept
        : m_pCurrent(other.m_pCurrent), m_pEnd(other.m_pEnd), m_pImpl(other.m_pImpl) {
        other.m_pImpl = nullptr;
        other.m_pCurrent = other.m_pEnd;
    }
    TEnumerator(const TEnumerator&) = delete;
    TEnumerator& operator=(const TEnumerator&) = delete;
    TEnumerator& operator=(TEnumerator&&) = delete;
    ~TEnumerator() {
        if (m_pImpl != nullptr) m_pImpl->Release();
    }

    bool IsDone() const { return m_pCurrent == m_pEnd; }
    // The element at the current position; only while !IsDone().
    const T& Current() const { return *static_cast<const T*>(m_pCurrent); }
    void Next() { m_pCurrent = m_pImpl->Next(m_pCurrent); }

    // The number of elements left (walks them without moving this enumerator).
    int32_t CountRemaining() const {
        int32_t n = 0;
        for (void* at = m_pCurrent; at != m_pEnd; at = m_pImpl->Next(at)) ++n;
        return n;
    }

    // Range-for support; the range shares this enumerator's implementation.
    class Iterator {
    public:
        Iterator(void* at, IEnumeratorImpl* impl) : m_pAt(at), m_pImpl(impl) {}
        const T& operator*() const { return *static_cast<const T*>(m_pAt); }
        Iterator& operator++() {
            m_pAt = m_pImpl->Next(m_pAt);
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_pAt != other.m_pAt; }

    private:
        void* m_pAt;
        IEnumeratorImpl* m_pImpl;
    };
    Iterator begin() const { return Iterator(m_pCurrent, m_pImpl); }
    Iterator end() const { return Iterator(m_pEnd, m_pImpl); }

private:
    void* m_pCurrent;
    void* m_pEnd;
    IEnumeratorImpl* m_pImpl;
};
