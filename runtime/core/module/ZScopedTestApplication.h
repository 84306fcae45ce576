#pragma once
// A test helper: the test application (ZTestApplication.h) as the module manager's current
// application while it lives; the previous one comes back when it is destroyed. Tests of code
// that reads application options (GetApplicationOptionBool and the like) or properties set them
// through it.
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/module/ZTestApplication.h"

class ZScopedTestApplication : public ZTestApplication {
public:
    explicit ZScopedTestApplication(ZModuleManager* manager = GetModuleManager())
        : m_pManager(manager), m_pPrevious(manager->GetApplication()) {
        m_pManager->SetApplication(this);
    }
    ~ZScopedTestApplication() override { m_pManager->SetApplication(m_pPrevious); }
    ZScopedTestApplication(const ZScopedTestApplication&) = delete;
    ZScopedTestApplication& operator=(const ZScopedTestApplication&) = delete;

private:
    ZModuleManager* m_pManager;
    IApplication* m_pPrevious;
};
