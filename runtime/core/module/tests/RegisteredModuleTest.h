#pragma once
// A test fixture for one module (include from tests only): a fresh module manager with the module
// initialised and registered with it before each test; the module is shut down after it.
#include <gtest/gtest.h>

#include <memory>

#include "runtime/core/module/ZModuleManager.h"

template <typename TModule>
class TRegisteredModuleTest : public testing::Test {
protected:
    void SetUp() override {
        m_pManager = std::make_unique<ZModuleManager>();
        ASSERT_TRUE(m_Module.Initialize());
        ASSERT_TRUE(m_pManager->RegisterModule(&m_Module));
    }
    void TearDown() override { m_Module.Shutdown(); }

    std::unique_ptr<ZModuleManager> m_pManager;
    TModule m_Module;
};
