#pragma once
// TSXMLEnumerator<T>: a walk over the children, the matching children or the attributes of an XML
// node. It is the engine's enumeration triple (current position, end position, implementation
// that steps from one position to the next) with the element type attached: the walk starts at
// the first element and is done when the current position equals the end position. The
// implementation's Release runs once, when the enumerator is destroyed.
//
//   for (TSXMLEnumerator<ISXMLNode*> e = node->EnumerateChildren(); !e.IsDone(); e.Next()) Use(e.Current());
//   for (ISXMLNode* child : node->SelectChildren("item"_zs)) Use(child);
//
// The positions stay valid only while the document is not changed.
#include <cstdint>

#include "runtime/core/containers/IEnumeratorImpl.h"

template <typename T>
class TSXMLEnumerator {
public:
    TSXMLEnumerator(void* current, void* end, IEnumeratorImpl* impl) : m_pCurrent(current), m_pEnd(end), m_pImpl(impl) {}
    TSXMLEnumerator(TSXMLEnumerator&& other) noexcept
        : m_pCurrent(other.m_pCurrent), m_pEnd(other.m_pEnd), m_pImpl(other.m_pImpl) {
        other.m_pImpl = nullptr;
        other.m_pCurrent = other.m_pEnd;
    }
    TSXMLEnumerator(const TSXMLEnumerator&) = delete;
    TSXMLEnumerator& operator=(const TSXMLEnumerator&) = delete;
    TSXMLEnumerator& operator=(TSXMLEnumerator&&) = delete;
    ~TSXMLEnumerator() {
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

    // Range-for support. The range steps the implementation itself, so a stateful
    // implementation (the matches of SelectChildren) is walked once: use either the range or
    // Next, not both.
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
