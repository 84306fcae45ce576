#include "application/crash/ErrorMail.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/crash/UserIdentity.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/IApplication.h"
#include "runtime/core/module/ZApplicationBase.h"

namespace {

constexpr uint16_t kSmtpPort = 25;
constexpr size_t kCommandSize = 1024;
// A reply longer than this is not a reply of a mail server.
constexpr size_t kMaxReplySize = 64 * 1024;

// The configured server and recipients; made on first use and never destroyed, so that no
// static destructor releases strings while the process ends.
struct SMailSettings {
    ZString m_sServer;
    ZString m_sRecipients;
};

std::mutex g_SettingsLock;
SMailSettings* g_pSettings = nullptr;

bool MailErrorReport(const ZString& sender, const ZString& subject, const ZString& body) {
    if (!sender.IsEmpty()) return SendErrorMail(sender, subject, body);
    char from[512];
    FormatUserAtHost(from, sizeof from);
    return SendErrorMail(ZString::FromCString(from), subject, body);
}

bool SendAll(platform::SocketHandle socket, const char* data, size_t size) {
    while (size > 0) {
        const int64_t sent = platform::Send(socket, data, int64_t(size));
        if (sent <= 0) return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

std::vector<std::string> SplitRecipients(const ZString& list) {
    std::vector<std::string> recipients;
    std::string current;
    const std::string text(list.CStr(), list.Length());
    auto flush = [&]() {
        size_t begin = 0;
        size_t end = current.size();
        while (begin < end && (current[begin] == ' ' || current[begin] == '\t')) ++begin;
        while (end > begin && (current[end - 1] == ' ' || current[end - 1] == '\t')) --end;
        if (end > begin) recipients.push_back(current.substr(begin, end - begin));
        current.clear();
    };
    for (char c : text) {
        if (c == ';') flush();
        else if (c != '\r' && c != '\n') current += c;
    }
    flush();
    return recipients;
}

int32_t ReplyCode(const char* line, size_t length) {
    if (length < 3) return -1;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return -1;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

} // namespace

bool ConfigureErrorReportMail(const ZString& server, const ZString& recipients) {
    const ZString host = SanitizeMailHeaderText(server.Trim());
    const ZString list = recipients.Trim();
    const bool on = !host.IsEmpty() && !SplitRecipients(list).empty();
    {
        std::lock_guard<std::mutex> guard(g_SettingsLock);
        if (g_pSettings == nullptr) g_pSettings = NewObject<SMailSettings>();
        g_pSettings->m_sServer = on ? host : ZString();
        g_pSettings->m_sRecipients = on ? list : ZString();
    }
    SetErrorReportMailer(on ? &MailErrorReport : nullptr);
    return on;
}

bool ConfigureErrorReportMailFromOptions(IApplication& application) {
    return ConfigureErrorReportMail(application.GetOption("ErrorReportMailServer"_zs),
                                    application.GetOption("ErrorReportMailRecipients"_zs));
}

bool IsErrorReportMailConfigured() {
    std::lock_guard<std::mutex> guard(g_SettingsLock);
    return g_pSettings != nullptr && !g_pSettings->m_sServer.IsEmpty();
}

bool SendErrorMail(const ZString& sender, const ZString& subject, const ZString& body) {
    ZString server;
    ZString recipients;
    {
        std::lock_guard<std::mutex> guard(g_SettingsLock);
        if (g_pSettings == nullptr || g_pSettings->m_sServer.IsEmpty()) return false;
        server = g_pSettings->m_sServer;
        recipients = g_pSettings->m_sRecipients;
    }

    std::vector<platform::SNetAddress> addresses;
    if (!platform::ResolveHost(server.CStr(), kSmtpPort, platform::ESocketType::Stream, &addresses) ||
        addresses.empty())
        return false;
    const platform::SocketHandle socket = platform::CreateSocket(addresses[0].m_eFamily, platform::ESocketType::Stream);
    if (socket == platform::kInvalidSocket) return false;
    if (platform::Connect(socket, addresses[0]) != platform::ENetError::None) {
        platform::CloseSocket(socket);
        return false;
    }

    // The name the client greets with: the machine's host name, "localhost" when it has none.
    char localHost[256];
    if (!platform::GetLocalHostName(localHost, sizeof localHost)) snprintf(localHost, sizeof localHost, "localhost");
    return SendErrorMailOnSocket(socket, localHost, sender, recipients, subject, body);
}

bool SendErrorMailOnSocket(platform::SocketHandle socket, const char* localHost, const ZString& sender,
                           const ZString& recipients, const ZString& subject, const ZString& body) {
    const ZString from = SanitizeMailHeaderText(sender);
    const ZString to = SanitizeMailHeaderText(recipients);
    const ZString title = SanitizeMailHeaderText(subject);
    const ZString host = SanitizeMailHeaderText(ZString::FromCString(localHost != nullptr ? localHost : ""));

    (void)ReadSmtpReply(socket); // the server speaks first
    (void)SmtpCommand(socket, true, "EHLO %s\r\n", host.CStr());
    (void)SmtpCommand(socket, true, "MAIL FROM: <%s>\r\n", from.CStr());
    for (const std::string& recipient : SplitRecipients(to))
        (void)SmtpCommand(socket, true, "RCPT TO: <%s>\r\n", recipient.c_str());
    (void)SmtpCommand(socket, true, "DATA\r\n");
    (void)SmtpCommand(socket, false, "From: %s\r\nTo: %s\r\nSubject: %s\r\n", from.CStr(), to.CStr(), title.CStr());
    (void)SmtpCommand(socket, false, "\r\n");
    const ZString data = PrepareMailBody(body);
    (void)SendAll(socket, data.CStr(), data.Length());
    const int32_t accepted = SmtpCommand(socket, true, "\r\n.\r\n");
    (void)SmtpCommand(socket, true, "QUIT\r\n");

    (void)platform::Shutdown(socket, platform::EShutdownMode::Both);
    const bool closed = platform::CloseSocket(socket);
    return closed && accepted >= 200 && accepted < 300;
}

int32_t SmtpCommand(platform::SocketHandle socket, bool waitForReply, const char* format, ...) {
    char line[kCommandSize];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return -1;
    size_t size = size_t(length);
    if (size >= sizeof line) {
        // Cut at the buffer: the line still ends where the protocol expects it to.
        size = sizeof line - 1;
        line[size - 2] = '\r';
        line[size - 1] = '\n';
    }
    if (!SendAll(socket, line, size)) return -1;
    if (!waitForReply) return 1;
    return ReadSmtpReply(socket);
}

int32_t ReadSmtpReply(platform::SocketHandle socket) {
    std::string pending;
    size_t total = 0;
    char chunk[1024];
    for (;;) {
        // Complete lines first: "123-..." continues the reply, "123 ..." (or "123") ends it.
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const int32_t code = ReplyCode(line.data(), line.size());
            if (code < 0) continue;
            if (line.size() == 3 || line[3] != '-') return code;
        }
        if (total >= kMaxReplySize) return -1;
        if (platform::WaitReadable(socket, kSmtpReplyTimeoutMs) != 1) return -1;
        const int64_t received = platform::Receive(socket, chunk, int64_t(sizeof chunk));
        if (received <= 0) return -1;
        pending.append(chunk, size_t(received));
        total += size_t(received);
    }
}

ZString SanitizeMailHeaderText(const ZString& text) {
    std::string clean;
    clean.reserve(text.Length());
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char c = text.CStr()[i];
        if (c != '\r' && c != '\n') clean += c;
    }
    if (clean.size() == text.Length()) return text;
    return ZString::FromBytes(clean.data(), uint32_t(clean.size()));
}

ZString PrepareMailBody(const ZString& body) {
    std::string out;
    out.reserve(body.Length() + 16);
    bool lineStart = true;
    const char* p = body.CStr();
    const char* end = p + body.Length();
    while (p < end) {
        const char c = *p++;
        if (c == '\r' || c == '\n') {
            if (c == '\r' && p < end && *p == '\n') ++p;
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') out += '.';
        out += c;
        lineStart = false;
    }
    return ZString::FromBytes(out.data(), uint32_t(out.size()));
}

void FormatUserAtHost(char* buffer, size_t size) {
    if (size == 0) return;
    char name[258];
    char domain[17];
    int written;
    if (GetCurrentUserName(name, sizeof name, domain, sizeof domain) && name[0] != '\0')
        written = snprintf(buffer, size, "C2_%s@", name);
    else
        written = snprintf(buffer, size, "C2@");
    if (written < 0 || size_t(written) >= size) return;
    (void)platform::GetLocalHostName(buffer + written, size - size_t(written));
}

bool GetCurrentUserName(char* name, size_t nameSize, char* domain, size_t domainSize) {
    return platform::GetCurrentUserName(name, nameSize, domain, domainSize);
}
