#include "application/crash/ExceptionDescription.h"

#include <cstdio>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "platform/os/Process.h"

namespace {

struct SExceptionText {
    uint32_t m_nCode;
    const char* m_pText;
};

const SExceptionText kExceptionTexts[] = {
    {platform::kExceptionGuardPage, "Guard page"},
    {platform::kExceptionDatatypeMisalignment, "Datatype misalignment"},
    {platform::kExceptionBreakpoint, "Breakpoint"},
    {platform::kExceptionSingleStep, "Single step"},
    {platform::kExceptionInPageError, "In page error"},
    {platform::kExceptionInvalidHandle, "Invalid handle"},
    {platform::kExceptionIllegalInstruction, "Illegal instruction"},
    {platform::kExceptionNoncontinuable, "Noncontinuable exception"},
    {platform::kExceptionInvalidDisposition, "Invalid disposition"},
    {platform::kExceptionArrayBoundsExceeded, "Array bounds exceeded"},
    {platform::kExceptionFltDenormalOperand, "FPU denormal operand"},
    {platform::kExceptionFltDivideByZero, "FPU divide by zero"},
    {platform::kExceptionFltInexactResult, "FPU inexact result"},
    {platform::kExceptionFltInvalidOperation, "FPU invalid operation"},
    {platform::kExceptionFltOverflow, "FPU overflow"},
    {platform::kExceptionFltStackCheck, "FPU stack check"},
    {platform::kExceptionFltUnderflow, "FPU underflow"},
    {platform::kExceptionIntDivideByZero, "Integer divide by zero"},
    {platform::kExceptionIntOverflow, "Integer overflow"},
    {platform::kExceptionPrivilegedInstruction, "Privileged instruction"},
    {platform::kExceptionStackOverflow, "Stack overflow"},
};

} // namespace

const char* DescribeException(const platform::SExceptionRecord& record, char (&buffer)[256]) {
    if (record.m_nCode == platform::kExceptionAccessViolation) {
        snprintf(buffer, sizeof buffer, "Access violation %s %p", record.m_aInformation[0] != 0 ? "writing" : "reading",
                 reinterpret_cast<const void*>(record.m_aInformation[1]));
        return buffer;
    }
    for (const SExceptionText& entry : kExceptionTexts) {
        if (entry.m_nCode == record.m_nCode) {
            snprintf(buffer, sizeof buffer, "%s", entry.m_pText);
            return buffer;
        }
    }
    snprintf(buffer, sizeof buffer, "Unknown (0x%08lX)", static_cast<unsigned long>(record.m_nCode));
    return buffer;
}

void PrintExceptionAndExit(const platform::SExceptionRecord& record) {
    char description[256];
    DescribeException(record, description);
    char line[320];
    const int length = snprintf(line, sizeof line, "exception: %s (%08lX)\n", description,
                                static_cast<unsigned long>(record.m_nCode));
    if (length > 0) platform::WriteToStandardError(line, strlen(line));
    platform::TerminateProcess(-1);
}
