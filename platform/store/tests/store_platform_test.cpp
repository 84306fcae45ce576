// The local store back end: offline, but every call the game makes succeeds in order.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/store/ScriptedStoreBackEnd.h"
#include "platform/store/StorePlatform.h"

namespace {

using namespace platform;

int g_nAllocations = 0;
void* Allocate(size_t size, size_t) {
    ++g_nAllocations;
    return malloc(size);
}
void* Reallocate(void* block, size_t size, size_t) { return realloc(block, size); }
void Release(void* block) {
    --g_nAllocations;
    free(block);
}

TEST(LocalStore, WorksOfflineThroughTheWholeLife) {
    SStoreInitializeOptions init;
    EXPECT_EQ(CreateStorePlatform({}), nullptr); // not initialised
    EXPECT_EQ(InitializeStore(init), EStoreResult::InvalidParameters); // no allocator
    init.m_Allocator = {Allocate, Reallocate, Release};
    init.m_pProductName = "VANTOR 3";
    ASSERT_EQ(InitializeStore(init), EStoreResult::Success);
    EXPECT_EQ(InitializeStore(init), EStoreResult::AlreadyConfigured);

    SStorePlatformOptions options; // no credentials at all: still a platform, offline
    StorePlatformHandle platform = CreateStorePlatform(options);
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(g_nAllocations, 1);
    EXPECT_EQ(SetStoreLogCallback([](const char*, int32_t, const char*) {}), EStoreResult::Success);
    EXPECT_EQ(SetStoreLogLevel(0x7FFFFFFF, 600), EStoreResult::Success);
    TickStorePlatform(platform);
    EXPECT_FALSE(IsStorePlatformOnline(platform));
    ReleaseStorePlatform(platform);
    EXPECT_EQ(g_nAllocations, 0);
    EXPECT_EQ(ShutdownStore(), EStoreResult::Success);
    EXPECT_EQ(ShutdownStore(), EStoreResult::NotConfigured);
    EXPECT_EQ(SetStoreLogLevel(1, 1), EStoreResult::NotConfigured);
}

TEST(ScriptedStore, ReplacesTheLocalBackEndForAScope) {
    ScriptedStoreBackEnd scripted;
    scripted.m_bCreateFails = true;
    {
        ScopedStoreBackEnd scope(&scripted);
        EXPECT_EQ(GetStoreBackEnd(), &scripted);
        EXPECT_EQ(InitializeStore({}), EStoreResult::Success);
        EXPECT_EQ(CreateStorePlatform({}), nullptr);
    }
    EXPECT_NE(GetStoreBackEnd(), &scripted);
    EXPECT_EQ(scripted.Calls(), (std::vector<std::string>{"Initialize", "CreatePlatform"}));
}

} // namespace
