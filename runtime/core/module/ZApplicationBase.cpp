#include "runtime/core/module/ZApplicationBase.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/io/FrameTimer.h"

namespace {

std::atomic<ErrorReportMailer> g_pErrorReportMailer{nullptr};

SMatrix43 IdentityTransform() {
    SMatrix43 m{};
    m.XAxis.x = 1.0f;
    m.YAxis.y = 1.0f;
    m.ZAxis.z = 1.0f;
    return m;
}

} // namespace

ErrorReportMailer SetErrorReportMailer(ErrorReportMailer mailer) { return g_pErrorReportMailer.exchange(mailer); }

ErrorReportMailer GetErrorReportMailer() { return g_pErrorReportMailer.load(); }

ZApplicationBase::ZApplicationBase() : m_CameraTransform(IdentityTransform()) {
    GetFrameTimer().Reset();
    m_Properties.Insert("Branch"_zs, ZString::FromCString(kBranchName));
}

ZApplicationBase::~ZApplicationBase() = default;

bool ZApplicationBase::GetOptionBool(const ZString& name) {
    const ZString text = GetOption(name).ToLower();
    return text == "1" || text == "true";
}

int32_t ZApplicationBase::GetOptionInt(const ZString& name) {
    const ZString text = GetOption(name);
    errno = 0;
    const long value = strtol(text.CStr(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

ZString ZApplicationBase::GetProductName() {
    static const ZString s_name = "VANTOR3"_zs;
    return s_name;
}

void ZApplicationBase::SetProperty(const ZString& name, const ZString& value) {
    if (value.IsEmpty()) {
        m_Properties.Erase(name);
        return;
    }
    m_Properties.Insert(name, value);
}

ZString ZApplicationBase::GetProperty(const ZString& name) {
    const ZString* value = m_Properties.FindValue(name);
    return value != nullptr ? *value : ZString();
}

void ZApplicationBase::SetCameraTransform(const SMatrix43& transform) { m_CameraTransform = transform; }

void ZApplicationBase::BuildErrorReport(const ZString& channel, const ZString& message, ZString& subject,
                                        ZString& body) {
    ZString scene = GetProperty("Scene"_zs);
    const TArray<ZString> pieces = scene.Split('/');
    if (pieces.Size() >= 3) scene = pieces[2];
    const ZString build = GetProperty("BuildId"_zs);

    // Put together piece by piece rather than through a format, so that '%' in a message is text.
    body = "Channel: "_zs + channel + "\nBuild: " + build + "\nScene: " + scene + "\nMessage: " + message + "\n";
    subject = "["_zs + channel + "] " + scene;
}

void ZApplicationBase::SendErrorReport(const ZString& channel, const ZString& message) {
    ZString subject;
    ZString body;
    BuildErrorReport(channel, message, subject, body);

    char sender[256];
    sender[0] = '\0';
    FillReportSender(sender);
    sender[sizeof sender - 1] = '\0';

    const ErrorReportMailer mailer = GetErrorReportMailer();
    if (mailer == nullptr) return; // error-report mail is off until the application configures it
    (void)mailer(ZString::FromCString(sender), subject, body);
}
