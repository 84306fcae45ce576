#pragma once
// Small self-contained parsers: UTC time stamps, dotted version numbers and command lines.
#include <cstdint>

#include "runtime/core/string/ZString.h"

// Reads "YYYY-MM-DDThh:mm:ss[.fff]Z" (the fields as sscanf reads "%04d-%02d-%02dT%02d:%02d:%fZ")
// and returns the moment as a file time (100-nanosecond ticks since 1601-01-01 UTC), with
// milliseconds = the truncated fraction of the seconds x 1000. An empty text, fewer than six
// fields or a date or time that does not exist give 0.
uint64_t ParseIso8601Time(const ZString& text);

// Reads up to four dot-separated decimal numbers of at most 65535 each. The first number must be
// followed by '.'; after the second and the third anything other than '.' ends the text; after
// the fourth the rest is ignored. So "1.2", "1.2.3" and "1.2.3.4" are valid, "1" is not. Each
// number may have leading white space and a '+'; a '-' fails. On failure all four numbers are 0
// and the result is false.
bool ParseVersionNumber(const char* text, uint16_t (&numbers)[4]);
inline bool ParseVersionNumber(const ZString& text, uint16_t (&numbers)[4]) {
    return ParseVersionNumber(text.CStr(), numbers);
}

// Splits a command line into arguments with the usual quoting rules: white space (space, tab,
// line feed, carriage return) separates arguments outside double quotes; 2n backslashes before
// a quote give n backslashes and the quote toggles quoting; 2n + 1 give n backslashes and a
// literal quote; inside quotes a doubled quote is a literal quote; other backslashes are kept.
// Returns one zeroed block from the default allocator: a null-terminated list of pointers to the
// arguments, followed by their texts. *count receives the number of arguments. Free the block
// with MemFree. Null text counts as an empty one.
char** SplitCommandLine(const char* text, int32_t* count);
