// The module base class: its settings, its query table, component registration and the order in
// which Shutdown takes the module apart.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/module/tests/ModuleTestSupport.h"

using namespace module_test;

namespace {

class SimpleModule : public testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        ZWidgetBase::s_nLive = 0;
    }
};

TEST_F(SimpleModule, SettingsAreCaseSensitiveAndBooleanOnlyForOneOrTrue) {
    ZTestModule module("Runtime.Core"_zs);
    EXPECT_STREQ(module.GetSetting("missing"_zs).CStr(), ""); // no settings map yet
    EXPECT_FALSE(module.GetSettingBool("missing"_zs));

    struct SCase {
        const char* value;
        bool expected;
    } cases[] = {
        {"1", true}, {"true", true}, {"TRUE", true}, {"True", true},
        {"yes", false}, {" true", false}, {"0", false}, {"", false}, {"10", false},
    };
    for (const SCase& c : cases) {
        EXPECT_STREQ(module.SetSetting("flag"_zs, ZString::FromCString(c.value)).CStr(), c.value);
        EXPECT_EQ(module.GetSettingBool("flag"_zs), c.expected) << '"' << c.value << '"';
    }
    module.SetSetting("Key"_zs, "upper"_zs);
    module.SetSetting("key"_zs, "lower"_zs);
    EXPECT_STREQ(module.GetSetting("Key"_zs).CStr(), "upper");
    EXPECT_STREQ(module.GetSetting("key"_zs).CStr(), "lower");
    EXPECT_STREQ(module.GetSetting("KEY"_zs).CStr(), "");
    module.Shutdown();
    EXPECT_STREQ(module.GetSetting("Key"_zs).CStr(), ""); // Shutdown frees the settings
}

TEST_F(SimpleModule, QueryInterfaceKnowsTheModuleClassAndIModuleOnly) {
    ZTestModule module("Runtime.Core"_zs);
    const ZVariantRef self = module.GetTypedSelf();
    EXPECT_EQ(self.GetTypeID(), ZSimpleModuleBase::StaticTypeID());
    EXPECT_EQ(self.GetData(), static_cast<void*>(&module));
    EXPECT_EQ(module.QueryInterface(ZSimpleModuleBase::StaticTypeID()), static_cast<void*>(&module));
    EXPECT_EQ(module.QueryInterface(IModule::StaticTypeID()), static_cast<void*>(static_cast<IModule*>(&module)));
    EXPECT_EQ(module.QueryInterface(IComponentInterface::StaticTypeID()), nullptr);
    EXPECT_EQ(module.QueryInterface(nullptr), nullptr);
    EXPECT_EQ(module.AddRef(), -1);
}

TEST_F(SimpleModule, ComponentNamesAreCaseSensitiveAndALaterRegistrationReplacesTheFactory) {
    ZTestModule module("Vantor5"_zs, [](ZTestModule& m) {
        m.RegisterComponent<ZPlainWidget, IWidget, 0>("MassImpulse"_zs);
        m.RegisterComponentInfo("MassImpulse"_zs, NewObject<ZLoggingComponentInfo>("MassImpulse"_zs));
    });
    ASSERT_TRUE(module.Initialize());
    EXPECT_EQ(module.GetComponentCount(), 1);
    ZSimpleModuleBase::ZComponentInfoBase* info = module.FindComponentInfo("MassImpulse"_zs);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(dynamic_cast<ZLoggingComponentInfo*>(info), nullptr);
    ZString name;
    EXPECT_STREQ(info->GetName(name).CStr(), "MassImpulse");

    EXPECT_EQ(module.GetComponent("massimpulse"_zs, nullptr), nullptr);
    IComponentInterface* a = module.GetComponent("MassImpulse"_zs, nullptr);
    IComponentInterface* b = module.GetComponent("MassImpulse"_zs, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(module.FindComponentInfo("MassImpulse"_zs), info); // the factory stays in the map
    a->Release();
    b->Release();
    module.Shutdown();
    EXPECT_EQ(Log(), (std::vector<std::string>{"initialize Vantor5", "shutdown Vantor5", "delete factory MassImpulse"}));
}

TEST_F(SimpleModule, RegisteringBeforeInitialiseIsRefused) {
    ZTestModule module("Early"_zs);
    platform::DebugOutputCapture capture;
    EXPECT_FALSE((module.RegisterComponent<ZPlainWidget, IWidget, 0>("Plain"_zs)));
    EXPECT_NE(capture.Text().find("before the module was initialised"), std::string::npos);
    EXPECT_EQ(module.GetComponent("Plain"_zs, nullptr), nullptr);
    ZTestManager manager("m");
    EXPECT_FALSE(module.RegisterManager(&manager));
}

// Managers live in raw static storage; Shutdown runs their destructors and frees nothing.
alignas(ZTestManager) unsigned char g_firstManager[sizeof(ZTestManager)];
alignas(ZTestManager) unsigned char g_secondManager[sizeof(ZTestManager)];

TEST_F(SimpleModule, ShutdownDestroysManagersLastFirstThenFactoriesInNameOrder) {
    ZTestModule module("Game"_zs, [](ZTestModule& m) {
        m.RegisterComponentInfo("Zebra"_zs, NewObject<ZLoggingComponentInfo>("Zebra"_zs));
        m.RegisterManager(new (g_firstManager) ZTestManager("first"));
        m.RegisterComponentInfo("Apple"_zs, NewObject<ZLoggingComponentInfo>("Apple"_zs));
        m.RegisterManager(new (g_secondManager) ZTestManager("second"));
        m.RegisterComponentInfo("Mango"_zs, NewObject<ZLoggingComponentInfo>("Mango"_zs));
    });
    module.Initialize();
    module.SetSetting("a"_zs, "b"_zs);
    Log().clear();
    module.Shutdown();
    EXPECT_EQ(Log(), (std::vector<std::string>{"shutdown Game", "destroy manager second", "destroy manager first",
                                               "delete factory Apple", "delete factory Mango", "delete factory Zebra"}));
    EXPECT_TRUE(module.IsShuttingDown());
    EXPECT_FALSE(module.IsInitialized());
    EXPECT_EQ(module.GetComponent("Apple"_zs, nullptr), nullptr);

    // A shut-down module can be initialised again.
    Log().clear();
    EXPECT_TRUE(module.Initialize());
    EXPECT_EQ(module.GetComponentCount(), 3);
    module.Shutdown();
}

} // namespace
