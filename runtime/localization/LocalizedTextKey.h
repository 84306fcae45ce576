#pragma once
// The key of the localized texts: text-list resources store their texts enciphered with XTEA (32
// rounds) under it, and the tools that build them encipher with it. This is the one place it is
// defined. Like the text container key, it keeps casual readers out of the shipped files only.
#include <cstdint>

struct SLocalizedTextKey {
    uint32_t m_aWords[4];
};

inline constexpr SLocalizedTextKey g_LocalizedTextKey = {{0x53A1C0DEu, 0x7E2B9F14u, 0x0C6D8A37u, 0xB4F2E561u}};
