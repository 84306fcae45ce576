#pragma once
// The desktop application between the platform stub and the game program's application: the
// non-interactive test and the sender name of error reports. Run is the game program's to supply.
#include "application/ZWin32ApplicationStub.h"

class ZWin32ApplicationBase : public ZWin32ApplicationStub {
public:
    using ZWin32ApplicationStub::ZWin32ApplicationStub;

    // True when the INI value "NonInteractiveMode" of "application" is exactly "true", or else
    // when the option "NonInteractiveMode" reads as true ("1" or "true" in any case).
    bool IsNonInteractive() override;

    // The sender of error reports: "C2_<user>@<host>" (FormatUserAtHost) in the 256-byte buffer.
    void FillReportSender(char* buffer) override;

    int32_t Run(int32_t argc, char** argv) override = 0;
};
