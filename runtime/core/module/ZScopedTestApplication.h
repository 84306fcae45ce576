#pragma once
// A test helper: an application that keeps nothing but options (lower-cased names, an empty value
// removes one) and is the module manager's current application while it lives; the previous one
// comes back when it is destroyed. Tests of code that reads application options
// (GetApplicationOptionBool and the like) set them through it.
#include "runtime/core/containers/TMap.h"
#include "runtime/core/module/ZDummyApplication.h"
#include "runtime/core/module/ZModuleManager.h"

class ZScopedTestApplication : public ZDummyApplication {
public:
    explicit ZScopedTestApplication(ZModuleManager* manager = GetModuleManager())
        : m_pManager(manager), m_pPrevious(manager->GetApplication()) {
        m_pManager->SetApplication(this);
    }
    ~ZScopedTestApplication() override { m_pManager->SetApplication(m_pPrevious); }
    ZScopedTestApplication(const ZScopedTestApplication&) = delete;
    ZScopedTestApplication& operator=(const ZScopedTestApplication&) = delete;

    void SetOption(const ZString& name, const ZString& value) override {
        if (value.IsEmpty()) m_Options.Erase(name.ToLower());
        else m_Options.Insert(name.ToLower(), value);
    }
    ZString GetOption(const ZString& name) override {
        const ZString* value = m_Options.FindValue(name.ToLower());
        return value != nullptr ? *value : ZString();
    }
    void ClearOptions() { m_Options.Clear(); }

private:
    ZModuleManager* m_pManager;
    IApplication* m_pPrevious;
    TMap<ZString, ZString> m_Options;
};
