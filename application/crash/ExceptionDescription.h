#pragma once
// Texts of exception codes, for the faults that pass through a stack switch of the job and
// behaviour coroutines: such a fault is printed and ends the process.
#include "platform/crash/ExceptionRecord.h"

// The description of the record's code in the 256-byte buffer (at most 255 characters), such as
// "Integer divide by zero" or "Access violation writing 0x10"; codes without a text give
// "Unknown (0x%08lX)". Returns the buffer.
const char* DescribeException(const platform::SExceptionRecord& record, char (&buffer)[256]);

// Writes "exception: <description> (<code, 8 hex digits>)" and a line feed to the standard error
// stream and ends the process with exit code -1.
[[noreturn]] void PrintExceptionAndExit(const platform::SExceptionRecord& record);
