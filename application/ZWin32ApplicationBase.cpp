#include "application/ZWin32ApplicationBase.h"

#include "application/crash/ErrorMail.h"
#include "runtime/core/config/IIniFile.h"

bool ZWin32ApplicationBase::IsNonInteractive() {
    if (m_pIniFile != nullptr && m_pIniFile->GetValue("application"_zs, "NonInteractiveMode"_zs) == "true") return true;
    return GetOptionBool("NonInteractiveMode"_zs);
}

void ZWin32ApplicationBase::FillReportSender(char* buffer) {
    if (buffer != nullptr) FormatUserAtHost(buffer, 256);
}
