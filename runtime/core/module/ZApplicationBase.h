#pragma once
// The parts of the application object that do not depend on the platform: the property store,
// the option readers built on GetOption, the product name, the camera transform kept for crash
// reports and the error report. The platform's application class derives from it and supplies the
// rest (the module hooks, options, the INI file object, quitting).
//
// Error reports are mailed only through a mailer that the application layer installs once mail is
// configured (SetErrorReportMailer); without one, SendErrorReport builds the report and sends
// nothing.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/math/SMatrix.h"
#include "runtime/core/module/IApplication.h"

// Sends one report mail (sender, subject, body); true when it was sent.
using ErrorReportMailer = bool (*)(const ZString& sender, const ZString& subject, const ZString& body);

// Installs the mailer (null turns error-report mail off, the default). Returns the previous one.
ErrorReportMailer SetErrorReportMailer(ErrorReportMailer mailer);
ErrorReportMailer GetErrorReportMailer();

class ZApplicationBase : public IApplication {
public:
    // The build's branch name, the value of the property "Branch".
    static constexpr const char* kBranchName = "trunk";

    // Empty properties but "Branch", the identity camera transform; resets the process-wide frame
    // timer.
    ZApplicationBase();
    ~ZApplicationBase() override;
    ZApplicationBase(const ZApplicationBase&) = delete;
    ZApplicationBase& operator=(const ZApplicationBase&) = delete;

    // True exactly when the lower-cased option is "1" or "true".
    bool GetOptionBool(const ZString& name) override;
    // The option's leading decimal number (strtol, base 10; 0 when there is none), limited to
    // the 32-bit range.
    int32_t GetOptionInt(const ZString& name) override;
    // "VANTOR3".
    ZString GetProductName() override;
    bool QueryFlag() override { return false; }
    void RequestAttention() override {}
    // A non-empty value is stored under the name (byte-exact), an empty one removes the property.
    void SetProperty(const ZString& name, const ZString& value) override;
    ZString GetProperty(const ZString& name) override;
    void SetCameraTransform(const SMatrix43& transform) override;
    const SMatrix43* GetCameraTransform() override { return &m_CameraTransform; }
    bool IsNonInteractive() override { return false; }
    // Builds the report of a channel and a message (the scene is the third '/'-separated piece of
    // the property "Scene" when it has three or more, the build the property "BuildId") and hands
    // it to the installed mailer; the mailer's result is not used.
    void SendErrorReport(const ZString& channel, const ZString& message) override;
    void FillReportSender(char*) override {}
    void ReservedHook1() override {}
    void ReservedHook2() override {}

    // The subject and body SendErrorReport sends.
    void BuildErrorReport(const ZString& channel, const ZString& message, ZString& subject, ZString& body);

    const THashMap<ZString, ZString>& GetProperties() const { return m_Properties; }

protected:
    THashMap<ZString, ZString> m_Properties;
    SMatrix43 m_CameraTransform;
};
