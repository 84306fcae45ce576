#pragma once
// The error-report mail: a minimal SMTP client that mails error reports (ZApplicationBase's
// SendErrorReport) to the crash-report mail server, port 25, over the socket layer.
//
// Off unless configured: ConfigureErrorReportMail with a server and a recipient list installs
// the mailer (SetErrorReportMailer); without both nothing is ever sent. The start-up configures
// it from the application options "ErrorReportMailServer" (a host name or address) and
// "ErrorReportMailRecipients" (addresses separated by ";").
//
// What reaches the server is kept to the protocol whatever the report's texts hold: carriage
// returns and line feeds are removed from every header and envelope text (sender, recipients,
// subject), the body's lines end with CR LF and a line that begins with "." gets a second one, so
// that no text can end the message early or add commands or headers.
#include <cstddef>
#include <cstdint>

#include "platform/net/Socket.h"
#include "runtime/core/string/ZString.h"

class IApplication;

// Turns the mail on (server and recipients both non-empty after trimming) or off. True when on.
bool ConfigureErrorReportMail(const ZString& server, const ZString& recipients);

// ConfigureErrorReportMail with the application's options.
bool ConfigureErrorReportMailFromOptions(IApplication& application);

bool IsErrorReportMailConfigured();

// Mails one message to the configured server and recipients: resolves the server, connects to
// port 25 and runs the exchange (SendErrorMailOnSocket). False when mail is off, the server cannot
// be resolved or reached, or the server did not accept the message.
bool SendErrorMail(const ZString& sender, const ZString& subject, const ZString& body);

// The exchange on a connected socket: the server's greeting, "EHLO", "MAIL FROM", one "RCPT TO"
// per recipient, "DATA", the headers From, To and Subject, the body, the closing ".", "QUIT";
// then the socket is shut down and closed. A failed step does not stop the exchange. True when
// the server accepted the message (a 2xx reply to the closing ".") and the socket closed
// cleanly. Waits for each reply up to kSmtpReplyTimeoutMs.
bool SendErrorMailOnSocket(platform::SocketHandle socket, const char* localHost, const ZString& sender,
                           const ZString& recipients, const ZString& subject, const ZString& body);

constexpr uint32_t kSmtpReplyTimeoutMs = 30000;

// Formats one command line into a 1024-byte buffer (a line cut there still ends with CR LF) and
// sends it; with `waitForReply`, reads the server's whole reply. -1 when sending or reading
// failed; otherwise the reply's code (100 to 599), or 1 without a reply.
int32_t SmtpCommand(platform::SocketHandle socket, bool waitForReply, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Reads one whole reply (all its lines); its code, or -1.
int32_t ReadSmtpReply(platform::SocketHandle socket);

// The text without carriage returns and line feeds.
ZString SanitizeMailHeaderText(const ZString& text);

// The body as the DATA section carries it: every line ending (LF, CR LF or a lone CR) made CR LF,
// and a "." added before every line that begins with ".".
ZString PrepareMailBody(const ZString& body);

// "C2_<user>@<host>", or "C2@<host>" when no user name is known, cut to the buffer.
void FormatUserAtHost(char* buffer, size_t size);

// The user's account name and domain (ZApplicationBase's sender of reports).
bool GetCurrentUserName(char* name, size_t nameSize, char* domain, size_t domainSize);
