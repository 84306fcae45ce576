#pragma once
// The key of the localized texts: text lists, the all-languages localization resources and the
// strings of localized video data store their texts enciphered with XTEA (32 rounds) under it, and
// tools/localization enciphers with it. This is the one place it is defined. Like the text
// container key, it keeps casual readers out of the shipped files only; it protects nothing.
//
// The engine reads the process's current key (GetLocalizedTextKey, LocalizedText.h), which starts
// as this one; tests put their own key in place (SetLocalizedTextKey). No key is ever logged.
#include <cstdint>

struct SLocalizedTextKey {
    uint32_t m_aWords[4];
};
static_assert(sizeof(SLocalizedTextKey) == 16);

inline constexpr SLocalizedTextKey g_LocalizedTextKey = {{0x53A1C0DEu, 0x7E2B9F14u, 0x0C6D8A37u, 0xB4F2E561u}};
