// The store glue: credentials from the settings (checked, never shown), the sign-in arguments,
// the allocation callbacks and the reset of the store state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/os/DebugOutputCapture.h"
#include "platform/settings/MemorySettingsStore.h"
#include "runtime/platformservices/StoreGlue.h"

namespace {

const char* kHex = "0123456789abcdef0123456789abcdef";
const char* kClientId = "xyzABC0123456789xyzABC0123456789";
const char* kSecret = "abcdefghijABCDEFGHIJ0123456789+/abcdefghijk"; // 43 characters

class StoreCredentials : public testing::Test {
protected:
    void Set(const char* name, const char* value) { m_Settings.WriteText(kStoreSettingsKey, name, value); }
    void SetAll() {
        Set("ProductId", kHex);
        Set("SandboxId", kHex);
        Set("ClientId", kClientId);
        Set("ClientSecret", kSecret);
        Set("DeploymentId", kHex);
    }
    platform::MemorySettingsStore m_Settings;
    platform::ScopedSettingsStore m_Scope{&m_Settings};
};

TEST_F(StoreCredentials, AllFiveComeFromTheSettings) {
    SStoreCredentials credentials;
    EXPECT_FALSE(ReadStoreCredentials(credentials)); // none set: the store runs offline
    SetAll();
    ASSERT_TRUE(ReadStoreCredentials(credentials));
    EXPECT_STREQ(credentials.m_sClientSecret.CStr(), kSecret);
    EXPECT_STREQ(credentials.m_sDeploymentId.CStr(), kHex);
}

TEST_F(StoreCredentials, AValueOfTheWrongFormIsDroppedAndNamedButNeverShown) {
    SetAll();
    Set("DeploymentId", "0123456789ABCDEF0123456789ABCDEF"); // upper case
    Set("ClientSecret", "short-secret-value");
    platform::DebugOutputCapture capture;
    SStoreCredentials credentials;
    EXPECT_FALSE(ReadStoreCredentials(credentials));
    EXPECT_TRUE(credentials.m_sDeploymentId.IsEmpty());
    EXPECT_TRUE(credentials.m_sClientSecret.IsEmpty());
    EXPECT_STREQ(credentials.m_sProductId.CStr(), kHex);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("DeploymentId"), std::string::npos) << text;
    EXPECT_NE(text.find("ClientSecret"), std::string::npos) << text;
    EXPECT_EQ(text.find("short-secret-value"), std::string::npos) << text;
    EXPECT_EQ(text.find("0123456789ABCDEF"), std::string::npos) << text;
}

TEST(StoreCredentialForms, EachKindHasItsOwnForm) {
    struct Case {
        const char* text;
        bool hex, client, secret;
    };
    const Case cases[] = {
        {kHex, true, true, false},
        {kClientId, false, true, false},
        {kSecret, false, false, true},
        {"0123456789abcdef0123456789abcde", false, false, false},   // 31 characters
        {"0123456789abcdef0123456789abcdeg", false, true, false},  // 'g' is no hex digit
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        const ZString text = ZString::FromCString(c.text);
        EXPECT_EQ(IsStoreHexId(text), c.hex) << c.text;
        EXPECT_EQ(IsStoreClientId(text), c.client) << c.text;
        EXPECT_EQ(IsStoreClientSecret(text), c.secret) << c.text;
    }
}

TEST(StoreSignIn, TheLaunchersArgumentsAreReadAndTheExitForgetsThem) {
    const char* argv[] = {"-AUTH_TYPE=exchangecode", "-auth_password=abc123", "-epicusername=Player One",
                          "-epicuserid=42", "-epiclocale=de", "-epicapp=game", "-EpicPortal", "-epiclocale=fr",
                          "unrelated", "-AUTH_PASSWORD"};
    ReadStoreArguments(int32_t(std::size(argv)), argv);
    const SStoreSignIn& signIn = GetStoreSignIn();
    EXPECT_STREQ(signIn.m_sAuthType.CStr(), "exchangecode");
    EXPECT_STREQ(signIn.m_sAuthPassword.CStr(), "abc123");
    EXPECT_STREQ(signIn.m_sUserName.CStr(), "Player One");
    EXPECT_STREQ(signIn.m_sUserId.CStr(), "42");
    EXPECT_STREQ(signIn.m_sLocale.CStr(), "fr"); // the later argument wins
    EXPECT_STREQ(signIn.m_sAppId.CStr(), "game");
    EXPECT_TRUE(signIn.m_bPortal);

    int platform = 0;
    SetStorePlatformHandle(reinterpret_cast<platform::StorePlatformHandle>(&platform));
    SetStoreSandboxId(ZString::FromCString(kHex));
    ResetStoreState();
    EXPECT_EQ(GetStorePlatformHandle(), nullptr);
    EXPECT_TRUE(GetStoreSandboxId().IsEmpty());
    for (const ZString* text : {&signIn.m_sAuthType, &signIn.m_sAuthPassword, &signIn.m_sUserName, &signIn.m_sUserId,
                                &signIn.m_sLocale})
        EXPECT_TRUE(text->IsEmpty());
}

TEST(StoreAllocation, BlocksComeFromTheProgramsAllocatorAndKeepTheirContentWhenMoved) {
    const platform::SStoreAllocator allocator = GetStoreAllocationCallbacks();
    char* block = static_cast<char*>(allocator.m_pAllocate(16, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    memcpy(block, "fifteen letters", 16);
    char* moved = static_cast<char*>(allocator.m_pReallocate(block, 4096, 8));
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved, "fifteen letters");
    EXPECT_EQ(allocator.m_pReallocate(moved, 0, 8), nullptr); // size 0 releases
    allocator.m_pRelease(nullptr);
}

} // namespace
