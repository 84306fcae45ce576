// The module manager: registration, lookup by name, component creation by qualified name, the
// load path and the module lock. Each test uses a manager of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/core/module/ZDummyApplication.h"
#include "runtime/core/module/tests/ModuleTestSupport.h"

using namespace module_test;

namespace {

class ModuleManager : public testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        ZWidgetBase::s_nLive = 0;
        ZWidgetBase::s_nQueries = 0;
        m_pManager = std::make_unique<ZModuleManager>();
    }
    std::unique_ptr<ZModuleManager> m_pManager;
};

void RegisterStreams(ZTestModule& module) {
    module.RegisterComponent<ZArgumentWidget, IWidget>("MemoryInputStream"_zs);
    module.RegisterComponent<ZPlainWidget, IWidget, 0>("Plain"_zs);
    module.RegisterComponent<ZRawWidget, IWidget>("Raw"_zs);
    module.RegisterComponent<ZPlainWidget, IWidget, 0>(""_zs);
}

TEST_F(ModuleManager, StartsEmptyWithTheDummyApplication) {
    EXPECT_EQ(m_pManager->GetApplication(), GetDummyApplication());
    EXPECT_EQ(m_pManager->GetState(), 0);
    EXPECT_EQ(m_pManager->GetModuleCount(), 0);
    EXPECT_EQ(m_pManager->GetModule("System.IO"_zs), nullptr);
    ZRecordingApplication application;
    m_pManager->SetApplication(&application);
    EXPECT_EQ(m_pManager->GetApplication(), &application);
    m_pManager->SetApplication(nullptr);
    EXPECT_EQ(m_pManager->GetApplication(), GetDummyApplication());
}

TEST_F(ModuleManager, ASecondModuleOfTheSameNameInAnyCaseIsIgnored) {
    ZTestModule first("System.IO"_zs), second("system.io"_zs), other("System.Memory"_zs);
    EXPECT_TRUE(m_pManager->RegisterModule(&first));
    EXPECT_FALSE(m_pManager->RegisterModule(&second));
    EXPECT_TRUE(m_pManager->RegisterModule(&other));
    EXPECT_FALSE(m_pManager->RegisterModule(nullptr));
    ASSERT_EQ(m_pManager->GetModuleCount(), 2);
    EXPECT_EQ(m_pManager->GetModuleAt(0), &first);
    EXPECT_EQ(m_pManager->GetModuleAt(1), &other);
    EXPECT_EQ(m_pManager->GetModuleAt(2), nullptr);
    EXPECT_FALSE(first.IsLocked()); // registration leaves the module unlocked
}

TEST_F(ModuleManager, FindModuleComparesTheWholeNameOrAPrefixOfGivenLength) {
    ZTestModule io("System.IO"_zs), sys("System"_zs);
    m_pManager->RegisterModule(&io);
    m_pManager->RegisterModule(&sys);
    struct SCase {
        const char* name;
        int32_t length;
        IModule* expected;
    } cases[] = {
        {"System.IO", -1, &io},
        {"SYSTEM.io", -1, &io},
        {"System.IO.MemoryInputStream", 9, &io},
        {"System.IO.MemoryInputStream", 6, &sys},
        {"System.IO.MemoryInputStream", -1, nullptr},
        {"System.I", -1, nullptr},
        {"System.IOX", -1, nullptr},
        {"System.IO", 100, &io}, // a length beyond the name counts as the whole name
        {"", -1, nullptr},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(m_pManager->FindModule(ZString::FromCString(c.name), c.length), c.expected) << c.name << " " << c.length;
    }
}

TEST_F(ModuleManager, TheHundredAndFirstModuleFailsClearly) {
    std::vector<std::unique_ptr<ZTestModule>> modules;
    std::vector<std::string> names;
    for (int i = 0; i <= ZModuleManager::kMaxModules; ++i) names.push_back("Module" + std::to_string(i));
    for (const std::string& name : names) modules.push_back(std::make_unique<ZTestModule>(ZString::FromCString(name.c_str())));

    for (int i = 0; i < ZModuleManager::kMaxModules; ++i) ASSERT_TRUE(m_pManager->RegisterModule(modules[i].get()));
    platform::DebugOutputCapture capture;
    EXPECT_FALSE(m_pManager->RegisterModule(modules.back().get()));
    EXPECT_NE(capture.Text().find("module table is full"), std::string::npos) << capture.Text();
    EXPECT_NE(capture.Text().find("Module100"), std::string::npos);
    EXPECT_EQ(m_pManager->GetModuleCount(), ZModuleManager::kMaxModules);
    EXPECT_EQ(m_pManager->FindModule("Module100"_zs), nullptr);
    EXPECT_EQ(m_pManager->FindModule("Module99"_zs), modules[99].get());
    EXPECT_FALSE(modules.back()->IsLocked());
}

TEST_F(ModuleManager, FindComponentSplitsAtTheLastDotAndMakesANewObjectEachTime) {
    ZTestModule io("System.IO"_zs, &RegisterStreams);
    m_pManager->RegisterModule(&io);
    ASSERT_TRUE(io.Initialize());
    EXPECT_EQ(io.GetComponentCount(), 4);

    IWidget* a = m_pManager->FindComponent<IWidget>("System.IO.MemoryInputStream"_zs);
    IWidget* b = m_pManager->FindComponent<IWidget>("system.io.MemoryInputStream"_zs); // module part in any case
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(ZWidgetBase::s_nLive, 2);
    EXPECT_EQ(a->GetValue(), 0); // no arguments
    a->Release();
    b->Release();

    // The component part is case-sensitive; no dot, or an unknown module, gives null.
    EXPECT_EQ(m_pManager->FindComponent<IWidget>("System.IO.memoryinputstream"_zs), nullptr);
    EXPECT_EQ(m_pManager->FindComponent<IWidget>("MemoryInputStream"_zs), nullptr);
    EXPECT_EQ(m_pManager->FindComponent<IWidget>("System.Net.MemoryInputStream"_zs), nullptr);

    // "System.IO." asks the module for the empty component name.
    IWidget* unnamed = m_pManager->FindComponent<IWidget>("System.IO."_zs);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetValue(), 7);
    unnamed->Release();
    EXPECT_EQ(ZWidgetBase::s_nLive, 0);
    io.Shutdown();
}

TEST_F(ModuleManager, ComponentsReceiveTheirConstructionArguments) {
    ZTestModule io("System.IO"_zs, &RegisterStreams);
    m_pManager->RegisterModule(&io);
    io.Initialize();

    int32_t number = 42;
    const ZVariantRef values[] = {ZVariantRef(number), ZVariantRef()};
    IWidget* typed = static_cast<IWidget*>(
        m_pManager->FindComponent("System.IO.MemoryInputStream"_zs, IWidget::StaticTypeID(), 2, values));
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->GetValue(), 242);

    int marker = 0;
    IWidget* raw = m_pManager->FindComponent<IWidget>("System.IO.Raw"_zs, &marker);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetRawArgument(), &marker);

    // N = 0: the argument is never read.
    IWidget* plain = m_pManager->FindComponent<IWidget>("System.IO.Plain"_zs, reinterpret_cast<void*>(uintptr_t(1)));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetValue(), 7);

    typed->Release();
    raw->Release();
    plain->Release();
    EXPECT_EQ(ZWidgetBase::s_nLive, 0);
    io.Shutdown();
}

TEST(ComponentArguments, ReadsPresentValuesOnly) {
    EXPECT_EQ(SComponentArguments::Of(nullptr).m_nCount, 0);
    EXPECT_EQ(SComponentArguments::Of(nullptr).Get(0), nullptr);
    int32_t number = 5;
    int32_t* none = nullptr;
    const ZVariantRef values[] = {ZVariantRef(number), ZVariantRef(), ZVariantRef(TypeOf<int32_t>(), none)};
    const SComponentArguments arguments{3, values};
    const SComponentArguments& seen = SComponentArguments::Of(&arguments);
    EXPECT_EQ(&seen, &arguments);
    EXPECT_EQ(seen.Get(0), &values[0]);
    for (int32_t i : {-1, 1, 2, 3}) EXPECT_EQ(seen.Get(i), nullptr) << i; // empty, without value, outside
}

TEST_F(ModuleManager, TheComponentInterfaceTypeSkipsTheQueryAndAMissingInterfaceReleasesTheComponent) {
    ZTestModule io("System.IO"_zs, &RegisterStreams);
    m_pManager->RegisterModule(&io);
    io.Initialize();

    void* plain = m_pManager->FindComponent("System.IO.Plain"_zs, IComponentInterface::StaticTypeID());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ZWidgetBase::s_nQueries, 0);
    EXPECT_EQ(static_cast<IComponentInterface*>(plain)->QueryInterface(IWidget::StaticTypeID()),
              static_cast<IWidget*>(static_cast<ZWidgetBase*>(static_cast<IComponentInterface*>(plain))));
    static_cast<IComponentInterface*>(plain)->Release();

    EXPECT_EQ(m_pManager->FindComponent<IGadget>("System.IO.Plain"_zs), nullptr);
    EXPECT_EQ(ZWidgetBase::s_nLive, 0); // the component that did not fit was released
    io.Shutdown();
}

TEST_F(ModuleManager, GetModuleAsksTheApplicationToLoadAnUnknownModuleOnce) {
    ZRecordingApplication application;
    ZTestModule late("Game.Late"_zs);
    application.m_pManager = m_pManager.get();
    application.m_pLoadable = &late;
    m_pManager->SetApplication(&application);

    EXPECT_EQ(m_pManager->GetModuleOfComponent("Game.Late.Thing"_zs), &late);
    EXPECT_EQ(m_pManager->GetModule("GAME.LATE"_zs), &late);
    EXPECT_EQ(Log(), (std::vector<std::string>{"app load Game.Late"}));

    // An application that loads nothing leaves the lookup empty.
    application.m_pLoadable = nullptr;
    EXPECT_EQ(m_pManager->GetModule("Game.Missing.Thing"_zs, 12), nullptr);
    EXPECT_EQ(Log().back(), "app load Game.Missing");
}

TEST_F(ModuleManager, AModuleRegisteredWhileRunningIsInitialisedAtOnceUnderItsLock) {
    ZRecordingApplication application;
    m_pManager->SetApplication(&application);
    ZTestModule early("Early"_zs), late("Late"_zs);
    m_pManager->RegisterModule(&early);
    EXPECT_FALSE(early.IsInitialized()); // registering only lists it
    m_pManager->SetState(ZModuleManager::STATE_RUNNING);
    m_pManager->RegisterModule(&late);
    EXPECT_TRUE(late.IsInitialized());
    EXPECT_FALSE(late.IsLocked());
    EXPECT_EQ(Log(), (std::vector<std::string>{"app initializing Late", "initialize Late (locked)", "app initialized Late"}));
    late.Shutdown();
}

TEST_F(ModuleManager, GetModuleWaitsWhileAnotherThreadHoldsTheModule) {
    ZTestModule module("Busy"_zs);
    m_pManager->RegisterModule(&module);
    std::atomic<bool> released{false};
    std::atomic<bool> sawRelease{false};

    module.Lock();
    std::thread reader([&] {
        IModule* found = m_pManager->GetModule("Busy"_zs);
        sawRelease = found == &module && released.load();
    });
    released = true;
    module.Unlock();
    reader.join();
    EXPECT_TRUE(sawRelease);
}

} // namespace
