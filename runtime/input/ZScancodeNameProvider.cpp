#include "runtime/input/ZScancodeNameProvider.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/KeyboardLayout.h"

namespace {

ZScancodeNameProvider* g_pScancodeNameProvider = nullptr;

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZScancodeNameProvider::StaticTypeID(), 0},
    {nullptr, 0},
};

// ---- the English table ----

struct SEnglishTable {
    const char* m_apNames[256] = {};
    char m_aCharacters[256] = {};
    char m_aSingleNames[256][2] = {};

    void Character(int32_t code, char c) {
        m_aCharacters[code] = c;
        Single(code, c);
    }
    void Characters(int32_t first, const char* text) {
        for (int32_t i = 0; text[i] != '\0'; ++i) Character(first + i, text[i]);
    }
    void Single(int32_t code, char c) {
        m_aSingleNames[code][0] = c;
        m_aSingleNames[code][1] = '\0';
        m_apNames[code] = m_aSingleNames[code];
    }

    // Names and characters as the table lists them, by the system's numbering (0x45 Pause,
    // 0xC5 Num Lock).
    SEnglishTable() {
        Characters(0x02, "1234567890-=");
        Characters(0x10, "QWERTYUIOP[]");
        Characters(0x1E, "ASDFGHJKL;'`");
        Character(0x2B, '\\');
        Characters(0x2C, "ZXCVBNM,./");
        Character(0x37, '*');
        Characters(0x47, "789-456+1230.");
        Character(0x56, '\\');
        Character(0xB5, '/');
        struct SName {
            int32_t m_nCode;
            const char* m_pName;
        };
        static constexpr SName kNames[] = {
            {0x01, "Esc"},        {0x0E, "Backspace"},     {0x0F, "Tab"},          {0x1C, "Enter"},
            {0x1D, "Ctrl"},       {0x2A, "Shift"},         {0x36, "Right Shift"},  {0x37, "Num *"},
            {0x38, "Alt"},        {0x39, "Space"},         {0x3A, "Caps Lock"},    {0x3B, "F1"},
            {0x3C, "F2"},         {0x3D, "F3"},            {0x3E, "F4"},           {0x3F, "F5"},
            {0x40, "F6"},         {0x41, "F7"},            {0x42, "F8"},           {0x43, "F9"},
            {0x44, "F10"},        {0x45, "Pause"},         {0x46, "Scroll Lock"},  {0x47, "Num 7"},
            {0x48, "Num 8"},      {0x49, "Num 9"},         {0x4A, "Num -"},        {0x4B, "Num 4"},
            {0x4C, "Num 5"},      {0x4D, "Num 6"},         {0x4E, "Num +"},        {0x4F, "Num 1"},
            {0x50, "Num 2"},      {0x51, "Num 3"},         {0x52, "Num 0"},        {0x53, "Num Del"},
            {0x54, "Sys Req"},    {0x57, "F11"},           {0x58, "F12"},          {0x7C, "F13"},
            {0x7D, "F14"},        {0x7E, "F15"},           {0x7F, "F16"},          {0x9C, "Num Enter"},
            {0x9D, "Right Ctrl"}, {0xB5, "Num /"},         {0xB7, "Prnt Scrn"},    {0xB8, "Right Alt"},
            {0xC5, "Num Lock"},   {0xC6, "Break"},         {0xC7, "Home"},         {0xC8, "Up"},
            {0xC9, "Page Up"},    {0xCA, "-"},             {0xCB, "Left"},         {0xCD, "Right"},
            {0xCE, "+"},          {0xCF, "End"},           {0xD0, "Down"},         {0xD1, "Page Down"},
            {0xD2, "Insert"},     {0xD3, "Delete"},        {0xD4, "<00>"},         {0xD6, "Help"},
            {0xDB, "Left Windows"}, {0xDC, "Right Windows"}, {0xDD, "Application"},
        };
        for (const SName& name : kNames) m_apNames[name.m_nCode] = name.m_pName;
        // 0x81-0xB9: the character the key of code - 0x80 types on a US layout.
        static const char kUsCharacters[] =
            "\x1b" "1234567890-=\x08\t" "qwertyuiop[]\r" "\0" "asdfghjkl;'`" "\0" "\\zxcvbnm,./" "\0" "*" "\0" " ";
        for (int32_t code = 0x81; code <= 0xB9; ++code) {
            if (code == 0x9C || code == 0x9D || code == 0xAA || code == 0xB5 || code == 0xB6 || code == 0xB7 ||
                code == 0xB8)
                continue;
            Single(code, kUsCharacters[code - 0x81]);
        }
        Single(0xFC, '\t');
    }
};

const SEnglishTable& GetEnglishTable() {
    static const SEnglishTable s_table;
    return s_table;
}

// DirectInput-style codes number Num Lock and Pause the other way round from the system's
// names: code 0x45 is Num Lock, 0xC5 Pause.
int32_t SystemCodeOf(int32_t code) { return code == 0x45 ? 0xC5 : code == 0xC5 ? 0x45 : code; }

// ---- characters (the layout's language rules, for the scripts keyboards name keys in) ----

bool IsSpaceControlOrBlank(char32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsLatinExtendedAUpper(char32_t c) {
    return ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) ? (c % 2) == 0
           : ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) ? (c % 2) == 1
                                                                          : false;
}
bool IsLatinExtendedALetter(char32_t c) {
    return (c >= 0x100 && c <= 0x137) || (c >= 0x139 && c <= 0x148) || (c >= 0x14A && c <= 0x177) ||
           (c >= 0x179 && c <= 0x17E);
}

bool IsLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
           (c >= 0x386 && c <= 0x3FF && c != 0x387) || (c >= 0x400 && c <= 0x4FF);
}

char32_t ToUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (IsLatinExtendedALetter(c) && !IsLatinExtendedAUpper(c)) return c - 1;
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (IsLatinExtendedAUpper(c)) return c + 1;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Code points of a UTF-16 text (unpaired surrogates pass as they are).
std::u32string CodePoints(const char16_t* text) {
    std::u32string out;
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
    return out;
}

// The name in title case (the first letter of every run of letters upper case, the rest lower
// case), characters from 128 up written as "&#%u;".
ZString TitleCase(const std::u32string& name) {
    std::string out;
    bool inWord = false;
    for (char32_t c : name) {
        if (IsLetter(c)) {
            c = inWord ? ToLower(c) : ToUpper(c);
            inWord = true;
        } else {
            inWord = false;
        }
        if (c < 128) {
            out.push_back(char(c));
        } else {
            char entity[16];
            std::snprintf(entity, sizeof entity, "&#%u;", unsigned(c));
            out += entity;
        }
    }
    return ZString::FromBytes(out.data(), uint32_t(out.size()));
}

} // namespace

ZScancodeNameProvider* GetScancodeNameProvider() { return g_pScancodeNameProvider; }

ZScancodeNameProvider* SetScancodeNameProvider(ZScancodeNameProvider* provider) {
    ZScancodeNameProvider* previous = g_pScancodeNameProvider;
    g_pScancodeNameProvider = provider;
    return previous;
}

ZScancodeNameProvider::~ZScancodeNameProvider() {
    if (g_pScancodeNameProvider == this) g_pScancodeNameProvider = nullptr;
}

ZVariantRef ZScancodeNameProvider::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZScancodeNameProvider::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

const char* ZScancodeNameProvider::GetEnglishName(int32_t code) {
    if (code < 0 || code > 255) return "";
    const char* name = GetEnglishTable().m_apNames[SystemCodeOf(code)];
    return name != nullptr ? name : "";
}

void ZScancodeNameProvider::ClearEntry(SScancodeNameEntry& entry) {
    entry.m_nCharacterCode = 0;
    std::memset(entry.m_szCharacterText, 0, sizeof entry.m_szCharacterText);
    std::memset(entry.m_szSystemKeyName, 0, sizeof entry.m_szSystemKeyName);
    entry.m_sDisplayName = ZString();
}

void ZScancodeNameProvider::SetCharacter(SScancodeNameEntry& entry, char32_t character) {
    entry.m_nCharacterCode = int32_t(character);
    std::snprintf(entry.m_szCharacterText, sizeof entry.m_szCharacterText, "&#%u;", unsigned(character));
}

void ZScancodeNameProvider::FillKeyName(SScancodeNameEntry& entry, int32_t code) {
    const int32_t length = platform::GetKeyboardKeyName(uint32_t(code), entry.m_szSystemKeyName,
                                                        int32_t(sizeof entry.m_szSystemKeyName / sizeof(char16_t)));
    const std::u32string name = CodePoints(entry.m_szSystemKeyName);
    bool printable = false;
    for (char32_t c : name) printable = printable || !IsSpaceControlOrBlank(c);
    if (length > 0 && printable) {
        entry.m_sDisplayName = TitleCase(name);
        return;
    }
    entry.m_sDisplayName = ZString::FromCString(GetEnglishName(code));
    std::memset(entry.m_szSystemKeyName, 0, sizeof entry.m_szSystemKeyName);
}

void ZScancodeNameProvider::BuildFromLayout() {
    if (!platform::HasKeyboardLayout()) {
        BuildEnglish();
        return;
    }
    m_bBuilt = false;
    for (int32_t code = 0; code < kEntryCount; ++code) {
        SScancodeNameEntry& entry = m_aEntries[code];
        ClearEntry(entry);
        FillKeyName(entry, code);
        char32_t character = platform::GetKeyboardKeyCharacter(uint32_t(code));
        if (character == 0) {
            const std::u32string name = CodePoints(entry.m_szSystemKeyName);
            if (name.size() == 1) character = name[0];
        }
        if (character != 0 && !IsSpaceControlOrBlank(character)) SetCharacter(entry, ToUpper(character));
    }
    m_bBuilt = true;
}

void ZScancodeNameProvider::BuildEnglish() {
    m_bBuilt = false;
    const SEnglishTable& table = GetEnglishTable();
    for (int32_t code = 0; code < kEntryCount; ++code) {
        SScancodeNameEntry& entry = m_aEntries[code];
        ClearEntry(entry);
        entry.m_sDisplayName = ZString::FromCString(GetEnglishName(code));
        const char character = table.m_aCharacters[SystemCodeOf(code)];
        if (character != 0) SetCharacter(entry, char32_t(uint8_t(character)));
    }
    m_bBuilt = true;
}

ZString ZScancodeNameProvider::GetCharacterText(int32_t code) const {
    if (!m_bBuilt || code < 0 || code >= kEntryCount) return ZString();
    return ZString::FromCString(m_aEntries[code].m_szCharacterText);
}

const SScancodeNameEntry& ZScancodeNameProvider::GetEntry(int32_t code) const {
    static const SScancodeNameEntry s_empty;
    return code >= 0 && code < kEntryCount ? m_aEntries[code] : s_empty;
}
