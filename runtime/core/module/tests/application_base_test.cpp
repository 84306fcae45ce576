// The application base: properties, option readers, camera transform, the error report, the
// dummy application and DebugPrintf.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/DebugOutputCapture.h"
#include "runtime/core/io/FrameTimer.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/memory/testing/ZCountingAllocator.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/module/ZApplicationBase.h"
#include "runtime/core/module/ZDummyApplication.h"
#include "runtime/core/module/ZTestApplication.h"

namespace {

struct SMail {
    std::string sender, subject, body;
    int count = 0;
};
SMail g_mail;

bool CaptureMail(const ZString& sender, const ZString& subject, const ZString& body) {
    g_mail.sender = sender.CStr();
    g_mail.subject = subject.CStr();
    g_mail.body = body.CStr();
    ++g_mail.count;
    return true;
}

class ApplicationBase : public testing::Test {
protected:
    void SetUp() override { g_mail = SMail(); }
    void TearDown() override { SetErrorReportMailer(nullptr); }
    ZTestApplication m_App;
};

TEST_F(ApplicationBase, ANewApplicationHasOnlyTheBranchPropertyAndTheIdentityCamera) {
    EXPECT_EQ(m_App.GetProperties().Count(), 1u);
    const ZString branch = m_App.GetProperty("Branch"_zs);
    EXPECT_EQ(branch.Length(), 5u);
    EXPECT_STREQ(branch.CStr(), ZApplicationBase::kBranchName);
    EXPECT_STREQ(m_App.GetProductName().CStr(), "VANTOR3");

    const SMatrix43* camera = m_App.GetCameraTransform();
    ASSERT_NE(camera, nullptr);
    const float expected[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(memcmp(camera, expected, sizeof expected), 0);
    SMatrix43 moved = *camera;
    moved.Trans.x = 5.0f;
    m_App.SetCameraTransform(moved);
    EXPECT_EQ(m_App.GetCameraTransform()->Trans.x, 5.0f);

    EXPECT_FALSE(m_App.QueryFlag());
    EXPECT_FALSE(m_App.IsNonInteractive());
}

TEST_F(ApplicationBase, TheConstructorRestartsTheFrameTimer) {
    GetFrameTimer().PollAt(GetFrameTimer().m_nLastPollTime + 1000);
    ASSERT_GT(GetFrameTimer().m_nPollCount.load(), 0u);
    ZTestApplication another;
    EXPECT_EQ(GetFrameTimer().m_nPollCount.load(), 0u);
    EXPECT_GT(GetFrameTimer().m_nTickFrequency, 0);
}

TEST_F(ApplicationBase, AnEmptyValueRemovesAProperty) {
    m_App.SetProperty("Scene"_zs, "assembly:/scenes/a.entity"_zs);
    EXPECT_STREQ(m_App.GetProperty("Scene"_zs).CStr(), "assembly:/scenes/a.entity");
    EXPECT_STREQ(m_App.GetProperty("scene"_zs).CStr(), ""); // names are byte-exact
    m_App.SetProperty("Scene"_zs, "b"_zs);
    EXPECT_STREQ(m_App.GetProperty("Scene"_zs).CStr(), "b");
    m_App.SetProperty("Scene"_zs, ""_zs);
    EXPECT_STREQ(m_App.GetProperty("Scene"_zs).CStr(), "");
    EXPECT_EQ(m_App.GetProperties().Count(), 1u);
    for (int i = 0; i < 40; ++i) m_App.SetProperty(ZString::FromCString(std::to_string(i).c_str()), "x"_zs);
    EXPECT_EQ(m_App.GetProperties().Count(), 41u);
    EXPECT_STREQ(m_App.GetProperty("39"_zs).CStr(), "x");
}

TEST_F(ApplicationBase, OptionReaders) {
    struct SCase {
        const char* value;
        bool asBool;
        int32_t asInt;
    } cases[] = {
        {"1", true, 1},       {"true", true, 0},   {"TRUE", true, 0},   {"0", false, 0},
        {"yes", false, 0},    {"12abc", false, 12}, {" -7", false, -7}, {"99999999999", false, INT32_MAX},
        {"-99999999999", false, INT32_MIN},
    };
    for (const SCase& c : cases) {
        m_App.SetOption("Value"_zs, ZString::FromCString(c.value));
        EXPECT_EQ(m_App.GetOptionBool("VALUE"_zs), c.asBool) << c.value;
        EXPECT_EQ(m_App.GetOptionInt("value"_zs), c.asInt) << c.value;
    }
    EXPECT_FALSE(m_App.GetOptionBool("missing"_zs));
    EXPECT_EQ(m_App.GetOptionInt("missing"_zs), 0);
}

TEST_F(ApplicationBase, TheErrorReportTakesTheThirdPieceOfTheScene) {
    struct SCase {
        const char* scene;
        const char* build;
        const char* subject;
        const char* body;
    } cases[] = {
        {"a/b/c/d", "1234", "[Render] c", "Channel: Render\nBuild: 1234\nScene: c\nMessage: 100% lost\n"},
        {"a/b", "", "[Render] a/b", "Channel: Render\nBuild: \nScene: a/b\nMessage: 100% lost\n"},
        {"", "", "[Render] ", "Channel: Render\nBuild: \nScene: \nMessage: 100% lost\n"},
    };
    for (const SCase& c : cases) {
        m_App.SetProperty("Scene"_zs, ZString::FromCString(c.scene));
        m_App.SetProperty("BuildId"_zs, ZString::FromCString(c.build));
        ZString subject, body;
        m_App.BuildErrorReport("Render"_zs, "100% lost"_zs, subject, body);
        EXPECT_STREQ(subject.CStr(), c.subject);
        EXPECT_STREQ(body.CStr(), c.body);
    }
}

TEST_F(ApplicationBase, ErrorReportMailIsOffUntilAMailerIsInstalled) {
    ASSERT_EQ(GetErrorReportMailer(), nullptr);
    m_App.SendErrorReport("Render"_zs, "lost"_zs);
    EXPECT_EQ(g_mail.count, 0);

    EXPECT_EQ(SetErrorReportMailer(&CaptureMail), nullptr);
    m_App.m_sReportSender = "tester@example.invalid";
    m_App.SetProperty("Scene"_zs, "x/y/z"_zs);
    m_App.SendErrorReport("Render"_zs, "lost"_zs);
    EXPECT_EQ(g_mail.count, 1);
    EXPECT_EQ(g_mail.sender, "tester@example.invalid");
    EXPECT_EQ(g_mail.subject, "[Render] z");
    EXPECT_EQ(g_mail.body, "Channel: Render\nBuild: \nScene: z\nMessage: lost\n");
}

TEST(DummyApplication, AnswersNothing) {
    IApplication* dummy = GetDummyApplication();
    EXPECT_EQ(dummy, GetDummyApplication());
    dummy->SetOption("a"_zs, "1"_zs);
    EXPECT_STREQ(dummy->GetOption("a"_zs).CStr(), "");
    EXPECT_FALSE(dummy->GetOptionBool("a"_zs));
    EXPECT_EQ(dummy->GetOptionInt("a"_zs), 0);
    EXPECT_STREQ(dummy->GetProductName().CStr(), "");
    EXPECT_STREQ(dummy->GetProperty("Branch"_zs).CStr(), "");
    EXPECT_EQ(dummy->GetIniFile(), nullptr);
    EXPECT_EQ(dummy->GetCameraTransform(), nullptr);
    EXPECT_FALSE(dummy->QueryFlag());
    EXPECT_FALSE(dummy->IsNonInteractive());
}

TEST(DebugPrintf, TextsOfUpTo255CharactersStayOnTheStack) {
    const std::string fits(255, 'a');
    const std::string longer(256, 'b');
    platform::DebugOutputCapture capture;
    {
        ZScopedCountingAllocator counter;
        DebugPrintf("%s", fits.c_str());
        EXPECT_EQ(counter->m_nAllocations, 0);
        DebugPrintf("%s", longer.c_str());
        EXPECT_EQ(counter->m_nAllocations, 1);
        EXPECT_EQ(counter->m_nLastSize, 257u);
    }
    EXPECT_EQ(capture.Text(), fits + longer);
}

} // namespace
