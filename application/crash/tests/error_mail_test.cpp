// The error-report mail: off unless configured, the SMTP exchange on a scripted socket, and texts
// that cannot leave their place in the protocol.
#include <gtest/gtest.h>

#include <string>

#include "application/crash/ErrorMail.h"
#include "application/crash/tests/CrashTestSupport.h"
#include "platform/net/INetBackend.h"
#include "platform/net/ScriptedNetBackend.h"
#include "runtime/core/module/ZApplicationBase.h"

namespace {

std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }

class ErrorMail : public testing::Test {
protected:
    void TearDown() override { ConfigureErrorReportMail(ZString(), ZString()); }

    platform::ScriptedNetBackend m_Backend;
    platform::ScopedNetBackend m_Scope{&m_Backend};
};

TEST_F(ErrorMail, IsOffUntilServerAndRecipientsAreConfigured) {
    EXPECT_FALSE(IsErrorReportMailConfigured());
    EXPECT_EQ(GetErrorReportMailer(), nullptr);
    EXPECT_FALSE(SendErrorMail("me@here"_zs, "subject"_zs, "body"_zs));

    EXPECT_FALSE(ConfigureErrorReportMail("mail.example"_zs, " ; "_zs));
    EXPECT_EQ(GetErrorReportMailer(), nullptr);
    EXPECT_FALSE(ConfigureErrorReportMail("  "_zs, "crash@example"_zs));
    EXPECT_EQ(GetErrorReportMailer(), nullptr);

    EXPECT_TRUE(ConfigureErrorReportMail("mail.example"_zs, "crash@example"_zs));
    EXPECT_TRUE(IsErrorReportMailConfigured());
    EXPECT_NE(GetErrorReportMailer(), nullptr);

    EXPECT_FALSE(ConfigureErrorReportMail(ZString(), ZString()));
    EXPECT_EQ(GetErrorReportMailer(), nullptr);
}

TEST_F(ErrorMail, TheOptionsConfigureIt) {
    crash_test::ZTestApplication application;
    EXPECT_FALSE(ConfigureErrorReportMailFromOptions(application));
    application.SetOption("ErrorReportMailServer"_zs, "127.0.0.1"_zs);
    application.SetOption("ErrorReportMailRecipients"_zs, "a@example;b@example"_zs);
    EXPECT_TRUE(ConfigureErrorReportMailFromOptions(application));
}

TEST_F(ErrorMail, AServerThatCannotBeResolvedEndsTheExchangeEarly) {
    ASSERT_TRUE(ConfigureErrorReportMail("no-such-host.invalid"_zs, "crash@example"_zs));
    EXPECT_FALSE(SendErrorMail("me@here"_zs, "subject"_zs, "body"_zs));
}

TEST_F(ErrorMail, TheExchangeSendsTheCommandsInOrder) {
    const platform::SocketHandle socket = m_Backend.AddSocket();
    m_Backend.QueueData(socket, "220 mail.example ESMTP\r\n");
    m_Backend.QueueData(socket, "250-mail.example\r\n250-SIZE 1000\r\n");
    m_Backend.QueueData(socket, "250 HELP\r\n");
    m_Backend.QueueData(socket, "250 OK\r\n");           // MAIL FROM
    m_Backend.QueueData(socket, "250 OK\r\n250 OK\r\n"); // two RCPT TO in one read
    m_Backend.QueueData(socket, "354 go on\r\n");        // DATA
    m_Backend.QueueData(socket, "250 queued\r\n");       // "."
    m_Backend.QueueData(socket, "221 bye\r\n");          // QUIT

    EXPECT_TRUE(SendErrorMailOnSocket(socket, "tester-pc", "C2_tester@tester-pc"_zs, "a@example; b@example"_zs,
                                      "[Render] harbour"_zs, "Channel: Render\nMessage: lost\n"_zs));
    EXPECT_EQ(m_Backend.GetSentBytes(socket),
              "EHLO tester-pc\r\n"
              "MAIL FROM: <C2_tester@tester-pc>\r\n"
              "RCPT TO: <a@example>\r\n"
              "RCPT TO: <b@example>\r\n"
              "DATA\r\n"
              "From: C2_tester@tester-pc\r\nTo: a@example; b@example\r\nSubject: [Render] harbour\r\n"
              "\r\n"
              "Channel: Render\r\nMessage: lost\r\n"
              "\r\n.\r\n"
              "QUIT\r\n");
    EXPECT_FALSE(m_Backend.IsOpen(socket));
}

TEST_F(ErrorMail, ARefusedOrUnansweredMessageIsNotReportedAsSent) {
    const platform::SocketHandle refused = m_Backend.AddSocket();
    for (const char* reply : {"220 hi\r\n", "250 ok\r\n", "250 ok\r\n", "250 ok\r\n", "354 go\r\n"})
        m_Backend.QueueData(refused, reply);
    m_Backend.QueueData(refused, "554 rejected\r\n");
    m_Backend.QueueData(refused, "221 bye\r\n");
    EXPECT_FALSE(SendErrorMailOnSocket(refused, "pc", "me@pc"_zs, "a@example"_zs, "s"_zs, "b"_zs));

    // The server goes away after the greeting: every step is still tried, nothing hangs.
    const platform::SocketHandle gone = m_Backend.AddSocket();
    m_Backend.QueueData(gone, "220 hi\r\n");
    m_Backend.QueuePeerClose(gone);
    EXPECT_FALSE(SendErrorMailOnSocket(gone, "pc", "me@pc"_zs, "a@example"_zs, "s"_zs, "b"_zs));
    EXPECT_NE(m_Backend.GetSentBytes(gone).find("QUIT\r\n"), std::string::npos);
}

TEST_F(ErrorMail, TextsFromTheReportCannotAddHeadersOrCommands) {
    const platform::SocketHandle socket = m_Backend.AddSocket();
    // A scene name with line breaks in the subject, a recipient list and sender with line breaks,
    // and a body with a lone "." line followed by commands.
    EXPECT_FALSE(SendErrorMailOnSocket(socket, "pc\r\nRSET", "me@pc\r\nRCPT TO: <evil@x>"_zs,
                                       "a@example\r\nBcc: evil@x"_zs, "[Render] harbour\r\nBcc: evil@x"_zs,
                                       "line one\n.\r\nMAIL FROM: <evil@x>\n..two dots\r.\n"_zs));
    const std::string sent = m_Backend.GetSentBytes(socket);
    EXPECT_EQ(sent,
              "EHLO pcRSET\r\n"
              "MAIL FROM: <me@pcRCPT TO: <evil@x>>\r\n"
              "RCPT TO: <a@exampleBcc: evil@x>\r\n"
              "DATA\r\n"
              "From: me@pcRCPT TO: <evil@x>\r\nTo: a@exampleBcc: evil@x\r\nSubject: [Render] harbourBcc: evil@x\r\n"
              "\r\n"
              "line one\r\n..\r\nMAIL FROM: <evil@x>\r\n...two dots\r\n..\r\n"
              "\r\n.\r\n"
              "QUIT\r\n");
    // Exactly one end of the message.
    EXPECT_EQ(sent.find("\r\n.\r\n"), sent.rfind("\r\n.\r\n"));
}

TEST(ErrorMailTexts, HeaderTextsLoseTheirLineBreaks) {
    EXPECT_EQ(S(SanitizeMailHeaderText("a\r\nb\rc\nd"_zs)), "abcd");
    EXPECT_EQ(S(SanitizeMailHeaderText("plain"_zs)), "plain");
    EXPECT_EQ(S(SanitizeMailHeaderText(ZString())), "");
}

TEST(ErrorMailTexts, TheBodyIsDotStuffedWithCrLfLines) {
    struct {
        const char* body;
        const char* data;
    } const cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {".", ".."},
        {".start\nmid.dle\n.", "..start\r\nmid.dle\r\n.."},
        {"a\r\r\nb", "a\r\n\r\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(S(PrepareMailBody(ZString::FromCString(c.body))), c.data) << c.body;
}

TEST(ErrorMailTexts, ALongCommandIsCutButStillEndsItsLine) {
    platform::ScriptedNetBackend backend;
    platform::ScopedNetBackend scope(&backend);
    const platform::SocketHandle socket = backend.AddSocket();
    const std::string subject(3000, 's');
    EXPECT_EQ(SmtpCommand(socket, false, "Subject: %s\r\n", subject.c_str()), 1);
    const std::string sent = backend.GetSentBytes(socket);
    EXPECT_EQ(sent.size(), 1023u);
    EXPECT_EQ(sent.substr(sent.size() - 2), "\r\n");
    EXPECT_EQ(sent.find('\r'), sent.size() - 2);
}

TEST(ErrorMailTexts, TheSenderNamesUserAndHost) {
    char sender[512];
    FormatUserAtHost(sender, sizeof sender);
    const std::string text = sender;
    EXPECT_EQ(text.rfind("C2", 0), 0u);
    EXPECT_NE(text.find('@'), std::string::npos);
    char small[4];
    FormatUserAtHost(small, sizeof small);
    EXPECT_LE(std::string(small).size(), 3u);
}

} // namespace
