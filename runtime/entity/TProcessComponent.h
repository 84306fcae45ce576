#pragma once
// The base of the entity system's managers: components with one instance for the whole process.
//
// A manager is an IComponentInterface whose add-reference and release do nothing (it is not
// reference counted: the entity module constructs it in static storage and its shutdown runs the
// destructor), whose typed self is the manager's own class and whose query-interface table holds
// that class alone. Its other operations are plain member functions.
//
// The first instance constructed becomes the process's instance (GetInstance) until it is
// destroyed; code everywhere reaches the manager through it. Tests construct their own instances
// while no module runs.
#include <atomic>

#include "runtime/core/module/IComponentInterface.h"

template <typename T>
class TProcessComponent : public IComponentInterface {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<T>(), static_cast<T*>(this)); }
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override { return ReturnMinusOne(); }
    void* QueryInterface(TypeID type) override {
        return type != nullptr && type == TypeOf<T>() ? static_cast<void*>(static_cast<T*>(this)) : nullptr;
    }

    // The process's instance, or null while there is none.
    static T* GetInstance() { return static_cast<T*>(s_pInstance.load(std::memory_order_acquire)); }
    static TypeID StaticTypeID() { return TypeOf<T>(); }

protected:
    // The instance is kept as the base: T is not constructed yet here, nor any more in the
    // destructor.
    TProcessComponent() {
        TProcessComponent* expected = nullptr;
        s_pInstance.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
    }
    ~TProcessComponent() override {
        TProcessComponent* expected = this;
        s_pInstance.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }
    TProcessComponent(const TProcessComponent&) = delete;
    TProcessComponent& operator=(const TProcessComponent&) = delete;

private:
    inline static std::atomic<TProcessComponent*> s_pInstance{nullptr};
};
