#include "platform/input/InputBackEnd.h"

#include <atomic>

#include "platform/input/SdlInputBackEnd.h"
#include "platform/window/KeyboardLayout.h"

namespace platform {

namespace {

std::atomic<InputBackEnd*> g_pInstalled{nullptr};

// The characters of the US layout by key code, unshifted and shifted.
struct SUsLayout {
    char32_t m_aPlain[256] = {};
    char32_t m_aShifted[256] = {};

    void Keys(uint32_t first, const char* plain, const char* shifted) {
        for (uint32_t i = 0; plain[i] != '\0'; ++i) {
            m_aPlain[first + i] = char32_t(uint8_t(plain[i]));
            m_aShifted[first + i] = char32_t(uint8_t(shifted[i]));
        }
    }

    SUsLayout() {
        Keys(0x02, "1234567890-=", "!@#$%^&*()_+");
        Keys(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
        Keys(0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~");
        Keys(0x2B, "\\", "|");
        Keys(0x2C, "zxcvbnm,./", "ZXCVBNM<>?");
        Keys(0x37, "*", "*");
        Keys(0x39, " ", " ");
        Keys(0x47, "789-456+1230.", "789-456+1230.");
        Keys(0x56, "\\", "|");
        Keys(0xB5, "/", "/");
    }
};

const SUsLayout& UsLayout() {
    static const SUsLayout layout;
    return layout;
}

// Lower-case letters of ASCII and Latin-1 in upper case; 0 for anything else.
char32_t UpperCaseLetter(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - (U'a' - U'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    return 0;
}

} // namespace

InputBackEnd* GetInputBackEnd() {
    InputBackEnd* installed = g_pInstalled.load(std::memory_order_acquire);
    return installed != nullptr ? installed : GetSdlInputBackEnd();
}

InputBackEnd* SetInputBackEnd(InputBackEnd* backEnd) { return g_pInstalled.exchange(backEnd, std::memory_order_acq_rel); }

char32_t TranslateKeyText(uint32_t keyCode, bool shifted) {
    if (keyCode > 0xFF) return 0;
    const SUsLayout& us = UsLayout();
    const char32_t plain = HasKeyboardLayout() ? GetKeyboardKeyCharacter(keyCode) : us.m_aPlain[keyCode];
    if (plain < 32) return 0;
    if (!shifted) return plain;
    if (const char32_t upper = UpperCaseLetter(plain)) return upper;
    return us.m_aPlain[keyCode] == plain ? us.m_aShifted[keyCode] : plain;
}

} // namespace platform
