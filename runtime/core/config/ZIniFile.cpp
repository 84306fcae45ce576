#include "runtime/core/config/ZIniFile.h"

#include <cstring>

#include "platform/os/File.h"
#include "runtime/core/config/TextContainer.h"
#include "runtime/core/config/ZIniFileSection.h"
#include "runtime/core/containers/TArrayEnumerator.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/string/AsciiCase.h"
#include "runtime/core/string/CharBuffer.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZIniFile::StaticTypeID(), 0},
    {IIniFile::StaticTypeID(), 0},
    {nullptr, 0},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Trims [*begin, *end) of white space at both ends.
void TrimRange(const char** begin, const char** end) {
    while (*begin < *end && IsSpace(**begin)) ++*begin;
    while (*end > *begin && IsSpace((*end)[-1])) --*end;
}

ZString TrimmedString(const char* begin, const char* end) {
    TrimRange(&begin, &end);
    return begin == end ? ZString() : ZString::FromBytes(begin, static_cast<uint32_t>(end - begin));
}

// The position of the first occurrence of the m needle bytes in [begin, end), or null.
const char* FindIn(const char* begin, const char* end, const char* needle, size_t m) {
    for (const char* at = begin; at + m <= end; ++at) {
        if (memcmp(at, needle, m) == 0) return at;
    }
    return nullptr;
}

bool StartsWithNoCase(const char* line, uint32_t length, const char* prefix) {
    const size_t n = strlen(prefix);
    if (length < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (FoldAsciiCase(line[i]) != prefix[i]) return false;
    }
    return true;
}

// Reads the whole file into bytes. False when it cannot be opened or read, or is too large to
// hold a text.
bool ReadWholeFile(const ZString& path, TArray<uint8_t>& bytes) {
    platform::File file;
    if (!file.Open(path.CStr(), platform::FileOpenMode::Read)) return false;
    const int64_t size = file.GetSize();
    if (size < 0 || size > int64_t(ZString::kLengthMask) + int64_t(kTextContainerHeaderSize)) return false;
    bytes.Resize(static_cast<uint32_t>(size));
    if (size > 0 && file.Read(bytes.Data(), static_cast<uint64_t>(size)) != size) return false;
    return true;
}

} // namespace

ZFilePath CanonicaliseIniPath(const ZFilePath& path) {
    const ZString text = path.ToString();
    const char* chars = text.CStr();
    const uint32_t length = text.Length();

    struct SPiece {
        uint32_t m_nStart;
        uint32_t m_nLength;
    };
    TArray<SPiece> pieces;
    const bool rooted = length > 0 && chars[0] == '/';
    bool anchored = false; // the first piece is a drive or scheme ("C:", "assembly:")
    uint32_t start = rooted ? 1 : 0;
    while (start <= length) {
        const char* slash = static_cast<const char*>(memchr(chars + start, '/', length - start));
        const uint32_t end = slash != nullptr ? static_cast<uint32_t>(slash - chars) : length;
        const SPiece piece{start, end - start};
        const char* p = chars + piece.m_nStart;
        if (piece.m_nLength == 0 || (piece.m_nLength == 1 && p[0] == '.')) {
            // nothing: an empty or "." component
        } else if (piece.m_nLength == 2 && p[0] == '.' && p[1] == '.') {
            const bool topIsDots = !pieces.IsEmpty() && pieces.Back().m_nLength == 2 &&
                                   chars[pieces.Back().m_nStart] == '.' && chars[pieces.Back().m_nStart + 1] == '.';
            if (!pieces.IsEmpty() && !topIsDots && !(anchored && pieces.Size() == 1)) {
                pieces.PopBack();
            } else if (!rooted && !anchored) {
                pieces.PushBack(piece); // a relative path keeps what it cannot resolve
            }
            // else: nothing lies above the root
        } else {
            if (pieces.IsEmpty() && !rooted && memchr(p, ':', piece.m_nLength) != nullptr) anchored = true;
            pieces.PushBack(piece);
        }
        start = end + 1;
    }

    TArray<char> out;
    out.Reserve(length + 1);
    if (rooted) out.PushBack('/');
    for (uint32_t i = 0; i < pieces.Size(); ++i) {
        if (i > 0) out.PushBack('/');
        out.AppendRange(chars + pieces[i].m_nStart, pieces[i].m_nLength);
    }
    return ZFilePath(ToZString(out));
}

ZIniFile* NewIniFile() { return NewObject<ZIniFile>(); }

ZIniFile::~ZIniFile() {
    for (auto& pair : m_Sections) DeleteObject(pair.m_value);
    m_Sections.Clear();
}

ZVariantRef ZIniFile::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

int32_t ZIniFile::AddRef() { return -1; }

int32_t ZIniFile::Release() {
    DeleteObject(this);
    return 0;
}

void* ZIniFile::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

bool ZIniFile::LoadFile(const ZFilePath& path) {
    const ZFilePath canonical = CanonicaliseIniPath(path);
    const ZString name = canonical.ToString();
    if (name.IsEmpty()) return false;
    for (const ZString& loaded : m_aLoadedFiles) {
        if (loaded == name) return false;
    }
    if (m_nLoadDepth >= kMaxIncludeDepth) return false;

    TArray<uint8_t> bytes;
    if (!ReadWholeFile(name, bytes)) return false;
    if (!IsTextContainer(bytes.Data(), bytes.Size())) return false; // plain text files are refused
    const ZString text = UnwrapTextContainer(bytes);
    if (text.IsEmpty()) return false;

    // Listed before its text is parsed, so that an include of this file, however it is spelt,
    // finds it and stops.
    m_aLoadedFiles.PushBack(name);
    ++m_nLoadDepth;
    Parse(text, canonical);
    --m_nLoadDepth;
    return true;
}

bool ZIniFile::ParseText(const ZString& text) {
    Parse(text, ZFilePath());
    return true;
}

void ZIniFile::Parse(const ZString& text, const ZFilePath& path) {
    const char* chars = text.CStr();
    const char* end = chars + strnlen(chars, text.Length()); // the text ends at a zero byte
    while (chars < end) {
        const char* newline = static_cast<const char*>(memchr(chars, '\n', static_cast<size_t>(end - chars)));
        const char* lineEnd = newline != nullptr ? newline : end;
        // Everything from the first '#' on is a comment.
        const char* hash = static_cast<const char*>(memchr(chars, '#', static_cast<size_t>(lineEnd - chars)));
        const char* begin = chars;
        const char* stop = hash != nullptr ? hash : lineEnd;
        TrimRange(&begin, &stop);
        if (begin < stop) ParseLine(begin, static_cast<uint32_t>(stop - begin), path);
        chars = lineEnd + (newline != nullptr ? 1 : 0);
    }
}

void ZIniFile::ParseLine(const char* line, uint32_t length, const ZFilePath& path) {
    const char* end = line + length;
    if (line[0] == '!') {
        Include(line, length, path);
        return;
    }
    if (line[0] == '[') {
        const char* close = nullptr;
        for (const char* at = end; at > line + 1;) {
            if (*--at == ']') {
                close = at;
                break;
            }
        }
        if (close == nullptr) return; // no ']' after the '[': nothing changes
        const ZString name =
            close == line + 1 ? ZString() : ZString::FromBytes(line + 1, static_cast<uint32_t>(close - line - 1));
        m_pCurrentSection = FindOrCreateSection(name);
        return;
    }
    if (m_pCurrentSection == nullptr) return;

    const char* appendAt = FindIn(line, end, "+=", 2);
    const char* commaAt = appendAt == nullptr ? FindIn(line, end, ",=", 2) : nullptr;
    if (appendAt != nullptr || commaAt != nullptr) {
        const char* op = appendAt != nullptr ? appendAt : commaAt;
        const ZString key = TrimmedString(line, op);
        const ZString added = TrimmedString(op + 2, end);
        const ZString& current = m_pCurrentSection->GetValue(key);
        ZString value = current;
        if (commaAt != nullptr && !current.IsEmpty()) value += ",";
        value += added;
        m_pCurrentSection->SetValue(key, value);
        return;
    }
    if (const char* equals = static_cast<const char*>(memchr(line, '=', length))) {
        m_pCurrentSection->SetValue(TrimmedString(line, equals), TrimmedString(equals + 1, end));
        return;
    }
    if (length >= 11 && StartsWithNoCase(line, length, "consolecmd ")) {
        m_aConsoleCommands.PushBack(ZString::FromBytes(line + 11, length - 11));
    }
}

void ZIniFile::Include(const char* line, uint32_t length, const ZFilePath& path) {
    const ZString lowered = ZString::FromBytes(line, length).ToLower();
    if (!lowered.StartsWith("!include"_zs)) return;
    const char* chars = lowered.CStr();
    const uint32_t n = lowered.Length();

    uint32_t start = 8;
    if (const char* quote = static_cast<const char*>(memchr(chars + 8, '"', n - 8))) {
        start = static_cast<uint32_t>(quote - chars) + 1;
    } else {
        while (start < n && chars[start] == ' ') ++start;
    }
    uint32_t stop = n;
    if (start + 1 < n) {
        if (const char* quote = static_cast<const char*>(memchr(chars + start + 1, '"', n - start - 1))) {
            stop = static_cast<uint32_t>(quote - chars);
        }
    }
    if (start >= stop) return; // no path

    ZFilePath target(ZString::FromBytes(chars + start, stop - start));
    if (!target.IsAbsolute()) target = path.GetParent().Combine(target);
    LoadFile(target); // a failed include is ignored
}

ZIniFileSection* ZIniFile::FindOrCreateSection(const ZString& name) {
    IIniFileSection*& slot = m_Sections[name];
    if (slot == nullptr) slot = NewObject<ZIniFileSection>(name);
    return static_cast<ZIniFileSection*>(slot);
}

IIniFileSection* ZIniFile::GetSection(const ZString& name) {
    IIniFileSection* const* section = m_Sections.FindValue(name);
    return section != nullptr ? *section : nullptr;
}

TIniEnumerator<IIniFileSection*> ZIniFile::GetSections() {
    using Map = TMap<ZString, IIniFileSection*>;
    constexpr size_t kValueOffset = offsetof(Map::PairType, m_value);
    char* begin = reinterpret_cast<char*>(m_Sections.Begin().Get()) + kValueOffset;
    char* end = reinterpret_cast<char*>(m_Sections.End().Get()) + kValueOffset;
    return TIniEnumerator<IIniFileSection*>(begin, end, TMapValueEnumerator<ZString, IIniFileSection*>::Get());
}

const ZString& ZIniFile::GetValue(const ZString& section, const ZString& key) {
    IIniFileSection* found = GetSection(section);
    return found != nullptr ? found->GetValue(key) : g_EmptyString;
}

bool ZIniFile::GetValueBool(const ZString& section, const ZString& key, bool defaultValue) {
    IIniFileSection* found = GetSection(section);
    return found != nullptr ? found->GetValueBool(key, defaultValue) : defaultValue;
}

const ZString& ZIniFile::SetValue(const ZString& section, const ZString& key, const ZString& value) {
    return FindOrCreateSection(section)->SetValue(key, value);
}

void ZIniFile::AddConsoleCommand(const ZString& text) { m_aConsoleCommands.PushBack(text); }

TIniEnumerator<ZString> ZIniFile::GetConsoleCommands() {
    return TIniEnumerator<ZString>(m_aConsoleCommands.Begin(), m_aConsoleCommands.End(),
                                   TArrayEnumerator<ZString>::Get());
}

TIniEnumerator<ZString> ZIniFile::GetLoadedFiles() {
    return TIniEnumerator<ZString>(m_aLoadedFiles.Begin(), m_aLoadedFiles.End(), TArrayEnumerator<ZString>::Get());
}
