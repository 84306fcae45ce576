#pragma once
// The process-wide module manager: the table of registered modules (at most kMaxModules, kept in
// registration order, never removed), the manager's state, and the current application.
//
// Life of the modules, driven by the application:
//   state 0 (registering): start-up registers every module in a fixed order;
//   engine start: for each module in registration order the application's OnModuleInitializing
//     (which copies the module's INI section into its settings), the module's Initialize and
//     OnModuleInitialized; then state 1 (running) and every module's OnStart in order;
//   state 1: a module registered now is initialised at once by RegisterModule (no OnStart);
//   engine stop: every module's OnStop in order, state 2 (stopping), then in reverse order
//     OnModuleShuttingDown, Shutdown and OnModuleShutDown for each module; state 3 (stopped).
//
// Components are created by qualified name, "<module name>.<component name>" (the module name is
// the text before the last dot): every request makes a new object.
#include <atomic>
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/module/IApplication.h"
#include "runtime/core/module/IModule.h"

class ZModuleManager {
public:
    static constexpr int32_t kMaxModules = 100;

    enum EState : int32_t {
        STATE_REGISTERING = 0,
        STATE_RUNNING = 1,
        STATE_STOPPING = 2,
        STATE_STOPPED = 3,
    };

    struct SModuleEntry {
        ZString m_sName;
        IModule* m_pModule;
    };

    ZModuleManager();
    ZModuleManager(const ZModuleManager&) = delete;
    ZModuleManager& operator=(const ZModuleManager&) = delete;

    // The current application: ZDummyApplication until the application object stores itself.
    IApplication* GetApplication() const { return m_pApplication.load(std::memory_order_acquire); }
    // Null puts the dummy application back.
    void SetApplication(IApplication* application);

    int32_t GetState() const { return m_nState.load(std::memory_order_acquire); }
    void SetState(int32_t state) { m_nState.store(state, std::memory_order_release); }

    // Lists the module. A module whose name is registered already (compared as FindModule does)
    // is ignored. When the table is full the module is refused with a message to the debug
    // output. In state 1 the module is initialised at once, under its own lock. True when the
    // module was listed.
    bool RegisterModule(IModule* module);

    // The registered module whose name matches the first `length` characters of name (-1: the
    // whole name), or null. An entry matches when its name is exactly that long and has the same
    // characters, compared by address, then byte-wise, then ignoring ASCII case.
    IModule* FindModule(const ZString& name, int32_t length = -1) const;

    // FindModule; a found module is handed out once no one holds its lock. A module that is not
    // registered is asked of the application (LoadModule) under the load lock, then looked up
    // once more.
    IModule* GetModule(const ZString& name, int32_t length = -1);

    // The module named by the text before the last '.' of a qualified name; null without a dot.
    IModule* GetModuleOfComponent(const ZString& qualifiedName);

    // A new component of the kind the qualified name names, seen as the requested interface:
    // unchanged for IComponentInterface's type id, else what its QueryInterface gives. The
    // argument goes unchanged to the component's factory. Null when the name has no dot, the
    // module or the component kind is unknown, or the component does not offer the interface
    // (the component is then released again).
    void* FindComponent(const ZString& qualifiedName, TypeID interfaceType, void* argument = nullptr);

    // The same with a count of typed construction arguments.
    void* FindComponent(const ZString& qualifiedName, TypeID interfaceType, int32_t count, const ZVariantRef* values);

    template <typename Interface>
    Interface* FindComponent(const ZString& qualifiedName, void* argument = nullptr) {
        return static_cast<Interface*>(FindComponent(qualifiedName, Interface::StaticTypeID(), argument));
    }

    int32_t GetModuleCount() const { return m_nModuleCount.load(std::memory_order_acquire); }
    // The module at a position of the registration order, or null.
    IModule* GetModuleAt(int32_t index) const;

private:
    IModule* FindModuleChars(const char* characters, uint32_t length) const;

    std::atomic<IApplication*> m_pApplication;
    std::atomic<int32_t> m_nState;
    std::atomic<int32_t> m_nModuleCount;
    SModuleEntry m_aModules[kMaxModules];
    platform::RecursiveMutex m_LoadLock;
};

// The process's module manager, set up on first use.
ZModuleManager* GetModuleManager();
