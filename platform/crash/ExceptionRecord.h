#pragma once
// A fault as the program's crash handler sees it: an exception record with the code, flags,
// address and parameters of the fault, in the codes of the structured-exception convention that
// crash reports use. The crash layer turns each fault signal into one (CrashHandler.h).
//
// Codes by signal:
//   SIGSEGV   access violation; parameter 0 is 1 for a write and 0 for a read, parameter 1 the
//             address that was accessed. A fault just below the faulting thread's stack pointer
//             is a stack overflow (same parameters).
//   SIGBUS    datatype misalignment (an unaligned access), else in-page error (a mapped file
//             that cannot be read); parameters as for an access violation
//   SIGILL    illegal instruction, privileged instruction for a privileged opcode
//   SIGFPE    integer divide by zero, integer overflow, and the floating-point codes by cause
//   SIGTRAP   breakpoint (single step for a trace trap)
//   SIGABRT   fatal application exit (abort)
// The exception address is the address of the faulting instruction.
#include <cstdint>

namespace platform {

constexpr uint32_t kExceptionGuardPage = 0x80000001;
constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
constexpr uint32_t kExceptionBreakpoint = 0x80000003;
constexpr uint32_t kExceptionSingleStep = 0x80000004;
constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
constexpr uint32_t kExceptionInPageError = 0xC0000006;
constexpr uint32_t kExceptionInvalidHandle = 0xC0000008;
constexpr uint32_t kExceptionNoMemory = 0xC0000017;
constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
constexpr uint32_t kExceptionNoncontinuable = 0xC0000025;
constexpr uint32_t kExceptionInvalidDisposition = 0xC0000026;
constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t kExceptionFltDenormalOperand = 0xC000008D;
constexpr uint32_t kExceptionFltDivideByZero = 0xC000008E;
constexpr uint32_t kExceptionFltInexactResult = 0xC000008F;
constexpr uint32_t kExceptionFltInvalidOperation = 0xC0000090;
constexpr uint32_t kExceptionFltOverflow = 0xC0000091;
constexpr uint32_t kExceptionFltStackCheck = 0xC0000092;
constexpr uint32_t kExceptionFltUnderflow = 0xC0000093;
constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
constexpr uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
constexpr uint32_t kExceptionFatalAppExit = 0x40000015;

// The flag of an exception that cannot be continued.
constexpr uint32_t kExceptionFlagNoncontinuable = 0x1;

constexpr uint32_t kExceptionMaximumParameters = 15;

struct SExceptionRecord {
    uint32_t m_nCode = 0;
    uint32_t m_nFlags = 0;
    uint64_t m_nAddress = 0;         // the faulting instruction
    uint32_t m_nNumberParameters = 0;
    uint64_t m_aInformation[kExceptionMaximumParameters] = {};
    int32_t m_nSignal = 0;           // the signal the record was made from (0: none)
};

// The record with the interrupted thread's machine context (a ucontext_t, or null when the
// record was made without a signal).
struct SExceptionPointers {
    const SExceptionRecord* m_pExceptionRecord = nullptr;
    const void* m_pContextRecord = nullptr;
};

} // namespace platform
