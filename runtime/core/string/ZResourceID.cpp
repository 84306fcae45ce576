#include "runtime/core/string/ZResourceID.h"

#include <cstring>

#include "runtime/core/string/CharBuffer.h"

namespace {

bool IsExtensionDelimiter(char c) { return c != '\0' && std::strchr(".)]?:/", c) != nullptr; }

} // namespace

ZResourceID ZResourceID::MakeDerived(const ZString& base, const ZString& type, const ZString& parameters,
                                     const ZString& platform) {
    TArray<char> buffer;
    buffer.Reserve(256, false);
    AppendBytes(buffer, "[", 1);
    AppendBytes(buffer, base.CStr(), int32_t(base.Length()));
    AppendBytes(buffer, "]", 1);
    if (!parameters.IsEmpty()) {
        AppendBytes(buffer, "(", 1);
        AppendBytes(buffer, parameters.CStr(), int32_t(parameters.Length()));
        AppendBytes(buffer, ")", 1);
    }
    AppendBytes(buffer, ".", 1);
    if (!platform.IsEmpty()) {
        AppendBytes(buffer, platform.CStr(), int32_t(platform.Length()));
        AppendBytes(buffer, "_", 1);
    }
    AppendBytes(buffer, type.CStr(), int32_t(type.Length()));
    ZString text = ZString::FromCStringN(buffer.Begin(), int32_t(buffer.Size()));
    buffer.Clear();
    return ZResourceID(text);
}

int32_t ZResourceID::FindMatching(int32_t offset, char opening, char closing) const {
    const int32_t length = int32_t(m_sURI.Length());
    const char* text = m_sURI.CStr();
    if (offset < 0) offset = 0;
    int32_t position = offset;
    while (position < length && text[position] != opening) ++position;
    if (position >= length) return -1;
    int32_t depth = 1;
    for (++position; position < length; ++position) {
        if (text[position] == opening) {
            ++depth;
        } else if (text[position] == closing && --depth == 0) {
            return position;
        }
    }
    return -1;
}

int32_t ZResourceID::GetDerivationEnd() const {
    if (!IsDerived()) return 0;
    const int32_t close = FindMatching(0, '[', ']');
    if (close < 0) return 0;
    int32_t end = close + 1;
    if (end < int32_t(m_sURI.Length()) && m_sURI[uint32_t(end)] == '(') {
        const int32_t parametersClose = FindMatching(end, '(', ')');
        if (parametersClose >= 0) end = parametersClose + 1;
    }
    return end;
}

int32_t ZResourceID::FindLastDelimiter() const {
    for (int32_t i = int32_t(m_sURI.Length()) - 1; i >= 0; --i) {
        if (IsExtensionDelimiter(m_sURI[uint32_t(i)])) return i;
    }
    return -1;
}

ZString ZResourceID::GetExtension() const {
    const int32_t delimiter = FindLastDelimiter();
    if (delimiter < 0 || m_sURI[uint32_t(delimiter)] != '.' || delimiter + 1 >= int32_t(m_sURI.Length())) {
        return ZString();
    }
    return m_sURI.Substring(delimiter + 1);
}

ZString ZResourceID::GetType() const {
    ZString extension = GetExtension();
    const char* underscore = std::strchr(extension.CStr(), '_');
    if (underscore == nullptr) return extension;
    return extension.Substring(int32_t(underscore - extension.CStr()) + 1);
}

ZString ZResourceID::GetPlatform() const {
    ZString extension = GetExtension();
    const char* underscore = std::strchr(extension.CStr(), '_');
    if (underscore == nullptr) return ZString();
    return extension.Substring(0, int32_t(underscore - extension.CStr()));
}

ZResourceID ZResourceID::ReplaceExtension(const ZString& extension) const {
    const int32_t delimiter = FindLastDelimiter();
    if (delimiter >= 0 && m_sURI[uint32_t(delimiter)] == '.') {
        return ZResourceID(m_sURI.Substring(0, delimiter + 1).ConcatString(extension));
    }
    return ZResourceID(m_sURI.Concat(".").ConcatString(extension));
}

ZResourceID ZResourceID::WithoutQuery() const {
    const uint32_t start = uint32_t(GetDerivationEnd());
    const char* query = std::strchr(m_sURI.CStr() + start, '?');
    if (query == nullptr) return *this;
    return ZResourceID(m_sURI.Substring(0, int32_t(query - m_sURI.CStr())));
}

ZResourceID ZResourceID::GetRootResource() const {
    ZResourceID root = *this;
    while (root.IsDerived()) {
        const int32_t close = root.FindMatching(0, '[', ']');
        root = ZResourceID(close < 0 ? root.m_sURI.Substring(1) : root.m_sURI.Substring(1, close - 1));
    }
    return root;
}

const ZString& GetPlatformName() {
    static const ZString s_name = ZString::FromLiteral("pc");
    return s_name;
}

const ZString& GetTemporaryOnlineStoragePrefix() {
    static const ZString s_prefix = ZString::FromLiteral("temporaryOnlineStorage:");
    return s_prefix;
}
