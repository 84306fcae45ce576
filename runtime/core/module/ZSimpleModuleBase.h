#pragma once
// The base class of every module. It keeps the module's name, the factories of its components by
// name (created by Initialize, filled by the module's RegisterComponents), the managers the module
// constructs, its settings and its lock.
//
// A module registers a component kind with RegisterComponent<Impl, Interface, N>(name): each
// GetComponent of that name then makes a new Impl. With N = 1 the creation argument is passed to
// Impl's constructor: as the untyped pointer when Impl takes a void*, else as a const
// SComponentArguments& (an empty record when the argument is null). With N = 0 Impl is default
// constructed and the argument is ignored.
//
// Managers are objects a module constructs in raw static storage while it registers its
// components (placement new) and hands to RegisterManager; Shutdown runs their destructors, last
// registered first, and frees none of their memory.
#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/IModule.h"

class ZSimpleModuleBase : public IModule {
public:
    // The factory of one component kind.
    class ZComponentInfoBase {
    public:
        explicit ZComponentInfoBase(const ZString& name) : m_sName(name) {}
        virtual ~ZComponentInfoBase() = default;
        virtual void Reserved1() {}
        // A new component made from the creation argument, or null when memory ran out. The caller
        // owns it.
        virtual IComponentInterface* Create(void* argument) = 0;
        virtual void Reserved2() {}
        // Copies the name into out and returns out.
        virtual ZString& GetName(ZString& out) {
            out = m_sName;
            return out;
        }

    protected:
        ZString m_sName;
    };

    template <typename Impl, typename Interface, int N>
    class TComponentInfo final : public ZComponentInfoBase {
        static_assert(N == 0 || N == 1, "N is 1 (the constructor takes the creation argument) or 0");
        static_assert(std::is_base_of_v<IComponentInterface, Impl>, "components derive from IComponentInterface");
        static_assert(std::is_base_of_v<Interface, Impl>, "the component offers its interface");

    public:
        explicit TComponentInfo(const ZString& name) : ZComponentInfoBase(name) {}

        IComponentInterface* Create(void* argument) override {
            void* block = MemAllocAligned(sizeof(Impl), alignof(Impl) < 16 ? 16 : alignof(Impl));
            if (block == nullptr) return nullptr;
            Impl* object;
            if constexpr (N == 0) {
                object = new (block) Impl();
            } else if constexpr (std::is_constructible_v<Impl, const SComponentArguments&>) {
                object = new (block) Impl(SComponentArguments::Of(argument));
            } else {
                object = new (block) Impl(argument);
            }
            return static_cast<IComponentInterface*>(object);
        }
    };

    explicit ZSimpleModuleBase(const ZString& name);
    ~ZSimpleModuleBase() override;
    ZSimpleModuleBase(const ZSimpleModuleBase&) = delete;
    ZSimpleModuleBase& operator=(const ZSimpleModuleBase&) = delete;

    // IComponentInterface: singly owned. The query table knows ZSimpleModuleBase and IModule.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // IModule.
    ZString GetName() override;
    bool Initialize() override;
    void Shutdown() override;
    void OnStart() override;
    void OnStop() override;
    ZString GetSetting(const ZString& name) override;
    bool GetSettingBool(const ZString& name) override;
    ZString SetSetting(const ZString& name, const ZString& value) override;
    void Lock() override;
    void Unlock() override;
    void WaitUnlocked() override;
    IComponentInterface* GetComponent(const ZString& name, void* argument) override;

    // Registers a factory of Impl under the name; a factory registered earlier under the same name
    // is replaced (and deleted). False, with a message to the debug output, when the module is not
    // initialised or memory ran out.
    template <typename Impl, typename Interface, int N = 1>
    bool RegisterComponent(const ZString& name) {
        void* block = MemAllocAligned(sizeof(TComponentInfo<Impl, Interface, N>), 16);
        if (block == nullptr) return RegisterComponentInfo(name, nullptr);
        return RegisterComponentInfo(name, new (block) TComponentInfo<Impl, Interface, N>(name));
    }

    // Enters a factory into the component map (the map owns it from now on, also on failure).
    bool RegisterComponentInfo(const ZString& name, ZComponentInfoBase* info);

    // Appends a manager the module constructed; false when the module is not initialised.
    bool RegisterManager(IComponentInterface* manager);

    // Inspection (tests, diagnostics).
    bool IsInitialized() const { return m_pComponents != nullptr; }
    bool IsShuttingDown() const { return m_bShuttingDown; }
    int32_t GetComponentCount() const { return m_pComponents != nullptr ? m_pComponents->Count() : 0; }
    ZComponentInfoBase* FindComponentInfo(const ZString& name) const;
    bool IsLocked() const { return m_bLocked.load(std::memory_order_acquire); }

    // The class's type identity (TypeOf).
    static TypeID StaticTypeID() { return TypeOf<ZSimpleModuleBase>(); }

protected:
    ZString m_sName;
    TMap<ZString, ZComponentInfoBase*>* m_pComponents = nullptr;
    TMap<ZString, ZString>* m_pSettings = nullptr;
    std::atomic<bool> m_bLocked{false};
    bool m_bShuttingDown = false;
    platform::RecursiveMutex m_Lock;
    TArray<IComponentInterface*>* m_pComponentList = nullptr;
};
