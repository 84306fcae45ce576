#pragma once
// Small modules, components and an application that record what happens to them, for the module
// tests.
#include <string>
#include <vector>

#include "runtime/core/module/ZTestApplication.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/module/ZSimpleModuleBase.h"

namespace module_test {

// The events of the current test, in order.
inline std::vector<std::string>& Log() {
    static std::vector<std::string> s_log;
    return s_log;
}

inline std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }

// An interface that test components offer.
class IWidget : public IComponentInterface {
public:
    virtual int32_t GetValue() = 0;
    virtual void* GetRawArgument() = 0;

    static TypeID StaticTypeID() { return TypeOf<IWidget>(); }
};

// An interface no test component offers.
class IGadget : public IComponentInterface {
public:
    static TypeID StaticTypeID() { return TypeOf<IGadget>(); }
};

// A singly owned component; counts live objects and QueryInterface calls.
class ZWidgetBase : public IWidget {
public:
    static inline int s_nLive = 0;
    static inline int s_nQueries = 0;

    ZWidgetBase() { ++s_nLive; }
    ~ZWidgetBase() override { --s_nLive; }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(StaticTypeID(), this); }
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override {
        DeleteObject(this);
        return 0;
    }
    void* QueryInterface(TypeID type) override {
        ++s_nQueries;
        static const SInterfaceTableEntry kTable[] = {{IWidget::StaticTypeID(), 0}, {nullptr, 0}};
        return QueryInterfaceTable(this, kTable, type);
    }
    int32_t GetValue() override { return m_nValue; }
    void* GetRawArgument() override { return m_pRawArgument; }

protected:
    int32_t m_nValue = -1;
    void* m_pRawArgument = nullptr;
};

// Built from the typed argument list: its value is the argument count times 100 plus the first
// argument when that is an int32.
class ZArgumentWidget : public ZWidgetBase {
public:
    explicit ZArgumentWidget(const SComponentArguments& arguments) {
        m_nValue = arguments.m_nCount * 100;
        const ZVariantRef* first = arguments.Get(0);
        if (first != nullptr && first->GetTypeID() == TypeOf<int32_t>()) {
            m_nValue += *static_cast<const int32_t*>(first->GetData());
        }
    }
};

// Default constructed: the argument is ignored.
class ZPlainWidget : public ZWidgetBase {
public:
    ZPlainWidget() { m_nValue = 7; }
};

// Takes the creation argument as it is.
class ZRawWidget : public ZWidgetBase {
public:
    explicit ZRawWidget(void* argument) {
        m_nValue = 9;
        m_pRawArgument = argument;
    }
};

// A manager a module constructs in its own static storage; logs its destruction.
class ZTestManager : public IComponentInterface {
public:
    explicit ZTestManager(std::string name) : m_sName(std::move(name)) {}
    ~ZTestManager() override { Log().push_back("destroy manager " + m_sName); }
    ZVariantRef GetTypedSelf() override { return ZVariantRef(nullptr, this); }
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID) override { return nullptr; }

private:
    std::string m_sName;
};

// A factory that logs its destruction.
class ZLoggingComponentInfo : public ZSimpleModuleBase::ZComponentInfoBase {
public:
    explicit ZLoggingComponentInfo(const ZString& name) : ZComponentInfoBase(name) {}
    ~ZLoggingComponentInfo() override { Log().push_back("delete factory " + Str(m_sName)); }
    IComponentInterface* Create(void*) override { return NewObject<ZPlainWidget>(); }
};

// A module that logs its life and runs a registration function of the test.
class ZTestModule : public ZSimpleModuleBase {
public:
    using RegisterFunction = void (*)(ZTestModule&);

    explicit ZTestModule(const ZString& name, RegisterFunction registration = nullptr)
        : ZSimpleModuleBase(name), m_fnRegister(registration) {}

    bool Initialize() override {
        Log().push_back("initialize " + Str(m_sName) + (IsLocked() ? " (locked)" : ""));
        return ZSimpleModuleBase::Initialize();
    }
    void Shutdown() override {
        Log().push_back("shutdown " + Str(m_sName));
        ZSimpleModuleBase::Shutdown();
    }
    void OnStart() override { Log().push_back("start " + Str(m_sName)); }
    void OnStop() override { Log().push_back("stop " + Str(m_sName)); }
    void RegisterComponents() override {
        if (m_fnRegister != nullptr) m_fnRegister(*this);
    }

private:
    RegisterFunction m_fnRegister;
};

// An application that logs the module manager's calls and can register a module on LoadModule.
class ZRecordingApplication : public ZTestApplication {
public:
    void OnModuleInitializing(IModule* module) override { Log().push_back("app initializing " + Str(module->GetName())); }
    void OnModuleInitialized(IModule* module) override { Log().push_back("app initialized " + Str(module->GetName())); }
    void LoadModule(const ZString& name) override {
        Log().push_back("app load " + Str(name));
        if (m_pManager != nullptr && m_pLoadable != nullptr) m_pManager->RegisterModule(m_pLoadable);
    }

    ZModuleManager* m_pManager = nullptr;
    IModule* m_pLoadable = nullptr;
};

} // namespace module_test
