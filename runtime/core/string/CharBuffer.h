#pragma once
// Character buffers: text that is edited in several steps is built in a TArray<char> (up to 16
// bytes inline, larger contents in one heap block) and interned once at the end (ToZString).
// A buffer holds bytes without a terminating zero; its count is the text length.
//
// Positions and lengths are 32-bit signed; a length of -1 means "up to the first zero byte of
// the source". Sources may lie inside the buffer itself.
//
// Also here: hexadecimal text of a byte block, and XML escaping and unescaping.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// Reserves room for 256 bytes (so the buffer is on the heap from the start), then copies n bytes
// of text (strlen when n is -1) into it. Meant for an empty buffer.
void AssignCString(TArray<char>& buffer, const char* text, int32_t n = -1);

// Appends n bytes (strlen when n is -1; nothing when n < 1).
void AppendBytes(TArray<char>& buffer, const char* bytes, int32_t n = -1);

// Puts n bytes (strlen when n is -1; nothing when n < 1) before the contents.
void PrependBytes(TArray<char>& buffer, const char* bytes, int32_t n = -1);

// Inserts n bytes before position; a position equal to the count appends. A position outside
// 0..count is taken as the nearer end.
void InsertBytes(TArray<char>& buffer, const char* bytes, int32_t position, int32_t n = -1);

// Removes count bytes from position (both clipped to the contents).
void EraseBytes(TArray<char>& buffer, int32_t position, int32_t count);

// Removes leading and then trailing white space (isspace of the C locale).
void TrimInPlace(TArray<char>& buffer);

// Index of the last '/', or -1.
int32_t FindLastSlash(const TArray<char>& buffer);

// The lowest position p >= start at which the m needle bytes occur, or -1.
int32_t FindBytes(const TArray<char>& buffer, const char* needle, int32_t m, int32_t start = 0);

// The highest position at which the m needle bytes occur, or -1.
int32_t FindLastBytes(const TArray<char>& buffer, const char* needle, int32_t m);

// Replaces every occurrence of the m bytes of from by the k bytes of to, left to right;
// replacements are never searched again. An empty from changes nothing.
void ReplaceAll(TArray<char>& buffer, const char* from, int32_t m, const char* to, int32_t k);

// The empty literal for an empty buffer, else the interned text up to its first zero byte.
ZString ToZString(const TArray<char>& buffer);

// Two upper-case hexadecimal digits per byte, high nibble first; the empty literal for none.
ZString ToHexString(const void* bytes, uint32_t count);

// "&", "<", ">", '"' and "'" replaced by their XML entities.
ZString XmlEscape(const ZString& text);
// The five XML entities replaced by their characters ("&amp;" last, so "&amp;lt;" gives "&lt;").
ZString XmlUnescape(const ZString& text);
