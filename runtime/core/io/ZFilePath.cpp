#include "runtime/core/io/ZFilePath.h"

#include <cstring>

#include "runtime/core/io/FileSystemHelpers.h"
#include "runtime/core/string/CharBuffer.h"

ZFilePath::ZFilePath() { m_path.m_value.Reserve(kReservedCharacters); }

ZFilePath::ZFilePath(const ZString& text) : ZFilePath() { AssignNormalised(text.CStr(), text.Length()); }

ZFilePath::ZFilePath(const char* text) : ZFilePath() {
    if (text != nullptr) AssignNormalised(text, static_cast<uint32_t>(strlen(text)));
}

ZFilePath::ZFilePath(const ZFilePath& other) : ZFilePath() { m_path.m_value = other.m_path.m_value; }

ZFilePath& ZFilePath::operator=(const ZFilePath& other) {
    m_path.m_value = other.m_path.m_value;
    return *this;
}

void ZFilePath::AssignNormalised(const char* text, uint32_t n) {
    TArray<char>& chars = m_path.m_value;
    chars.Resize(0);
    if (chars.Capacity() < n) chars.Reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const char c = text[i] == '\\' ? '/' : text[i];
        if (c == '/' && chars.Size() > 0 && chars.Back() == '/') continue;
        chars.PushBack(c);
    }
    // A leading '/' is the root of an absolute path and stays (a path of the root alone is "/");
    // a trailing one goes.
    if (chars.Size() > 1 && chars.Back() == '/') chars.PopBack();
}

bool ZFilePath::operator==(const ZFilePath& other) const { return m_path.m_value == other.m_path.m_value; }

bool ZFilePath::operator<(const ZFilePath& other) const {
    const uint32_t a = Length();
    const uint32_t b = other.Length();
    const uint32_t n = a < b ? a : b;
    const int order = n == 0 ? 0 : memcmp(m_path.m_value.Data(), other.m_path.m_value.Data(), n);
    return order < 0 || (order == 0 && a < b);
}

ZString ZFilePath::ToString() const { return ToZString(m_path.m_value); }

bool ZFilePath::StartsWith(const ZFilePath& prefix) const {
    const ZString self = ToString();
    const ZString start = prefix.ToString();
    return self.Length() >= start.Length() && memcmp(self.CStr(), start.CStr(), start.Length()) == 0;
}

bool ZFilePath::IsAbsolute() const {
    const ZString self = ToString();
    if (self.Length() > 0 && self[0] == '/') return true;
    return memchr(self.CStr(), ':', self.Length()) != nullptr;
}

bool ZFilePath::Exists() const { return PathExists(ToString()); }

int32_t ZFilePath::CountSeparators() const {
    const ZString self = ToString();
    int32_t count = 0;
    for (char c : self) count += c == '/';
    return count;
}

ZFilePath ZFilePath::GetParent() const {
    const ZString self = ToString();
    const int32_t slash = self.FindLastChar('/');
    ZFilePath parent;
    if (slash > 0) {
        parent.AssignNormalised(self.CStr(), static_cast<uint32_t>(slash));
    } else if (slash == 0 && self.Length() > 1) {
        parent.AssignNormalised("/", 1); // the parent of /name is the root
    }
    return parent;
}

ZFilePath ZFilePath::GetFileName() const {
    const ZString self = ToString();
    const int32_t slash = self.FindLastChar('/');
    if (slash < 0) return *this;
    ZFilePath name;
    name.AssignNormalised(self.CStr() + slash + 1, self.Length() - static_cast<uint32_t>(slash) - 1);
    return name;
}

ZString ZFilePath::GetComponent(int32_t n) const {
    if (n < 1) return ZString();
    const ZString self = ToString();
    int32_t start = 0;
    int32_t separators = 0;
    for (uint32_t i = 0; i < self.Length(); ++i) {
        if (self[i] != '/') continue;
        if (++separators == n) return self.Substring(start, static_cast<int32_t>(i) - start);
        start = static_cast<int32_t>(i) + 1;
    }
    return ZString();
}

ZFilePath ZFilePath::MakeRelative(const ZFilePath& base) const {
    if (!StartsWith(base)) return *this;
    const ZString self = ToString();
    uint32_t skip = base.ToString().Length();
    // The separator that leads the remainder belongs to neither part (a/b/c relative to a/b is
    // c, not the absolute /c).
    if (skip > 0) {
        while (skip < self.Length() && self[skip] == '/') ++skip;
    }
    ZFilePath rest;
    rest.AssignNormalised(self.CStr() + skip, self.Length() - skip);
    return rest;
}

ZFilePath ZFilePath::Combine(const ZFilePath& tail) const {
    TArray<char> joined = m_path.m_value;
    if (!tail.IsEmpty()) {
        if (!joined.IsEmpty()) joined.PushBack('/');
        joined.AppendRange(tail.m_path.m_value.Data(), tail.Length());
    }
    ZFilePath result;
    result.AssignNormalised(joined.Data(), joined.Size());
    return result;
}
