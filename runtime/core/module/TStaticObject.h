#pragma once
// Static storage for one object of a module: constructed by the module's start, destroyed
// (without freeing anything) by its shutdown, which runs the destructors of the module's
// components in reverse order of creation (ZSimpleModuleBase::Shutdown).
#include <new>
#include <utility>

template <typename T>
struct TStaticObject {
    alignas(T) unsigned char m_aStorage[sizeof(T)];
    T* m_pObject = nullptr;

    template <typename... Args>
    T* Construct(Args&&... args) {
        m_pObject = new (m_aStorage) T(std::forward<Args>(args)...);
        return m_pObject;
    }
};
