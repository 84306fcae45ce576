#pragma once
// The key of the enciphered text containers that the program ships ("thumbs.dat", "project.ini",
// "main.ini", option files, "packagedefinition.txt"). The engine reads them with it and
// tools/textcontainer writes them with it: this is the one place it is defined. The key only
// keeps casual readers out of the shipped files; it is no secret that protects anything.
#include <cstdint>

struct STextContainerKey {
    uint32_t m_aWords[4];
};
static_assert(sizeof(STextContainerKey) == 16);

inline constexpr STextContainerKey g_TextContainerKey = {{0x2B0FE50Bu, 0x2089F120u, 0xC95D73EAu, 0x0366BAE0u}};
