#pragma once
// ZFilePath: the engine's value type for a file or folder path. It holds the normalised UTF-8
// text of the path in a character buffer (no terminating zero; 256 bytes reserved from
// construction on):
//   - every backslash becomes '/', every run of '/' becomes one '/';
//   - then one trailing '/' is removed; a leading '/' stays as the root of an absolute path
//     (the root alone is "/").
// So C:\Game\data\ becomes C:/Game/data, /a/b/ becomes /a/b and a//b///c becomes a/b/c. A path
// that starts with '/' or contains ':' anywhere (a drive letter or a scheme such as "assembly:")
// is absolute.
//
// Every member returns a new value; none changes the path. The text operations work on the
// path's string form, which ends at the first zero byte of the characters, if any.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// The path's characters. Registered as "m_value" (a string builder whose one member "m_chars" is
// this buffer); all three levels are 24 bytes at offset 0.
class ZPath {
public:
    TArray<char> m_value;
};
static_assert(sizeof(ZPath) == 24);

class ZFilePath {
public:
    static constexpr uint32_t kReservedCharacters = 256;

    // The empty path.
    ZFilePath();
    // The normalised form of text.
    explicit ZFilePath(const ZString& text);
    explicit ZFilePath(const char* text);
    ZFilePath(const ZFilePath& other);
    ZFilePath& operator=(const ZFilePath& other);
    ~ZFilePath() = default;

    // Byte-wise comparison of the characters.
    bool operator==(const ZFilePath& other) const;
    bool operator!=(const ZFilePath& other) const { return !(*this == other); }
    bool operator<(const ZFilePath& other) const;

    // The path as an interned string; the empty path gives the empty literal.
    ZString ToString() const;
    // True when this path's first prefix-length bytes are the prefix's bytes (case-sensitive, no
    // separator boundary: a/bc starts with a/b). Every path starts with the empty path.
    bool StartsWith(const ZFilePath& prefix) const;
    // True when the path starts with '/' (the root) or holds a ':' anywhere.
    bool IsAbsolute() const;
    // PathExists of the path's string.
    bool Exists() const;
    // The number of '/' in the path.
    int32_t CountSeparators() const;
    // The text before the last '/' (a/b/c.txt gives a/b); empty without a '/'. The parent of
    // /name is the root "/"; the root has no parent (empty).
    ZFilePath GetParent() const;
    // The text after the last '/' (a/b/c.txt gives c.txt); the whole path without a '/'.
    ZFilePath GetFileName() const;
    // The text between the (n-1)-th and the n-th '/' (counting from 1: n = 1 gives the text
    // before the first '/'). Only text followed by a '/' is returned: for a/b/c, n = 3 and any n
    // outside 1..2 give the empty string.
    ZString GetComponent(int32_t n) const;
    // When base is a prefix of this path (StartsWith), the rest after it without the separators
    // that lead it (a/b/c relative to a/b gives c, and so does a/bc; /a/b relative to / gives
    // a/b); otherwise a copy of this path.
    ZFilePath MakeRelative(const ZFilePath& base) const;
    // This path, a '/' when both are non-empty, and the tail, normalised again.
    ZFilePath Combine(const ZFilePath& tail) const;

    // Number of bytes of the path's text.
    uint32_t Length() const { return m_path.m_value.Size(); }
    bool IsEmpty() const { return Length() == 0; }

    ZPath m_path;

private:
    // Replaces the characters with the normalised form of n bytes of text.
    void AssignNormalised(const char* text, uint32_t n);
};
static_assert(sizeof(ZFilePath) == 24 && alignof(ZFilePath) == 8);
