#include "runtime/input/ZKeyboardWindows.h"

#include <cstdio>
#include <cstring>

#include "platform/os/Utf.h"
#include "platform/window/KeyboardLayout.h"
#include "runtime/input/InputDeviceNames.h"
#include "runtime/input/SInputFrameClock.h"
#include "runtime/input/ZScancodeNameProvider.h"

namespace {

constexpr int32_t kLeftShift = 42;
constexpr int32_t kRightShift = 54;
constexpr int32_t kLeftCtrl = 29;
constexpr int32_t kRightCtrl = 157;
constexpr int32_t kLeftAlt = 56;
constexpr int32_t kRightAlt = 184;
constexpr int32_t kTab = 15;
constexpr int32_t kReturn = 28;

void CopyText(char (&out)[260], const char* text) {
    std::memset(out, 0, sizeof out);
    if (text != nullptr) std::strncpy(out, text, sizeof out - 1);
}

// The fixed text key codes by key code; -1 for the other keys.
int32_t FixedTextKey(int32_t key) {
    switch (key) {
    case 201: return 0;  // Page Up
    case 209: return 1;  // Page Down
    case 199: return 3;  // Home
    case 207: return 4;  // End
    case 200: return 5;  // Up
    case 208: return 6;  // Down
    case 203: return 7;  // Left
    case 205: return 8;  // Right
    case 156: return 9;  // numeric-pad Enter
    case 41: return 10;  // grave
    case 211: return 11; // Delete
    case 210: return 30; // Insert
    case 87: return 25;  // F11
    case 88: return 26;  // F12
    case 71: return '7';
    case 72: return '8';
    case 73: return '9';
    case 75: return '4';
    case 76: return '5';
    case 77: return '6';
    case 79: return '1';
    case 80: return '2';
    case 81: return '3';
    case 82: return '0';
    case 83: return '.';
    default: return key >= 59 && key <= 68 ? 15 + (key - 59) : -1;  // F1-F10
    }
}

} // namespace

ZKeyboardWindows::ZKeyboardWindows(const platform::SInputGuid& instance, platform::WindowHandle window,
                                   const char* instanceName, const char* productName)
    : m_Device(instance), m_pWindow(window) {
    SetButtonNames(kKeyboardKeyNames);
    CopyText(m_szInstanceName, instanceName);
    CopyText(m_szProductName, productName);
    SetName(m_szInstanceName);
}

ZKeyboardWindows::~ZKeyboardWindows() = default;

bool ZKeyboardWindows::Open(bool /*background*/) { return m_Device.Open() && Acquire(); }

void ZKeyboardWindows::Activate() {
    ZKeyboardDevice::Activate();
    if (!m_Device.Exists() || !m_Device.IsAcquired()) return;
    // Keys pressed while inactive are not reported.
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    for (;;) {
        const int32_t count = layer->ReadKeyEvents(m_Device.GetHandle(), m_aEvents, kEventCapacity);
        if (count < 0) m_Device.MarkLost();
        if (count < kEventCapacity) break;
    }
}

const char* ZKeyboardWindows::GetButtonDisplayName(int32_t key) const {
    static char s_szName[260];
    s_szName[0] = '\0';
    if (!m_Device.Exists() || key < 0 || key > 255) return s_szName;
    char16_t name[64];
    const int32_t length = platform::GetKeyboardKeyName(uint32_t(key), name, 64);
    if (length > 0) {
        const size_t written = platform::Utf16ToUtf8(name, size_t(length), s_szName, sizeof s_szName - 1);
        s_szName[written] = '\0';
    } else {
        std::snprintf(s_szName, sizeof s_szName, "%s", ZScancodeNameProvider::GetEnglishName(key));
    }
    return s_szName;
}

int32_t ZKeyboardWindows::TranslateTextKey(int32_t key, bool shifted) {
    const int32_t fixed = FixedTextKey(key);
    if (fixed >= 0) return fixed;
    switch (key) {
    case 14: return 12;  // Backspace
    case kTab: return 14;
    case kReturn: return 9;
    default: break;
    }
    const char32_t plain = platform::TranslateKeyText(uint32_t(key), false);
    if (plain == U'\\') return 10;  // the console key of the layouts whose backslash is unshifted
    const char32_t character = platform::TranslateKeyText(uint32_t(key), shifted);
    return character >= 32 ? int32_t(character) : -1;
}

int32_t ZKeyboardWindows::CurrentModifiers(bool pressed) const {
    int32_t flags = pressed ? 0x200 : 0;
    if (IsButtonDown(kLeftShift)) flags |= 0x1 | 0x4;
    if (IsButtonDown(kRightShift)) flags |= 0x2 | 0x4;
    if (IsButtonDown(kLeftCtrl)) flags |= 0x8 | 0x20;
    if (IsButtonDown(kRightCtrl)) flags |= 0x10 | 0x20;
    if (IsButtonDown(kLeftAlt)) flags |= 0x40 | 0x100;
    if (IsButtonDown(kRightAlt)) flags |= 0x80 | 0x100;
    return flags;
}

void ZKeyboardWindows::Poll(bool blocked) {
    if (!m_Device.Exists() || !IsActive()) return;
    if (!m_Device.IsAcquired()) Acquire();
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    const int32_t count = layer->ReadKeyEvents(m_Device.GetHandle(), m_aEvents, kEventCapacity);
    if (count < 0) {
        m_Device.MarkLost();
        return;
    }
    if (count > 0) m_tRepeat = 0;

    const int64_t now = GetInputFrameClock().m_tNow;
    SetCurrentTime(now);
    const bool rightShift = layer->IsKeyDown(kRightShift);
    if (rightShift != (IsButtonDown(kRightShift) != 0)) SetButtonState(kRightShift, rightShift, now);

    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = int32_t(m_aEvents[i].m_nKey);
        if (key == kRightShift || key < 0 || key > 255) continue;
        if ((key == kTab || key == kReturn) && (layer->IsKeyDown(kLeftAlt) || layer->IsKeyDown(kRightAlt))) continue;
        const bool pressed = (m_aEvents[i].m_nData & 0x80) != 0;
        SetButtonState(key, pressed, now);
        if (!HasTextListeners()) continue;
        const bool shifted = IsButtonDown(kLeftShift) != 0 || IsButtonDown(kRightShift) != 0;
        const int32_t text = TranslateTextKey(key, shifted);
        if (text < 0) continue;
        const int32_t modifiers = CurrentModifiers(pressed);
        if (pressed) {
            m_nRepeatKey = text;
            m_nRepeatModifiers = modifiers;
            m_tRepeat = now + kFirstRepeatTicks;
        } else {
            m_tRepeat = 0;
        }
        if (!blocked) NotifyTextListeners(text, modifiers);
    }

    if (HasTextListeners() && m_tRepeat != 0 && now >= m_tRepeat) {
        m_tRepeat = now + kRepeatTicks;
        if (!blocked) NotifyTextListeners(m_nRepeatKey, m_nRepeatModifiers);
    }
}
