#include "platform/window/KeyboardLayout.h"

#include <algorithm>
#include <atomic>

#include "platform/os/Utf.h"
#include "platform/window/Window.h"

namespace platform {

// The desktop back end's answers (KeyboardLayoutDesktop.cpp).
bool DesktopHasKeyboardLayout();
int32_t DesktopGetKeyboardKeyName(uint32_t keyCode, char16_t* buffer, int32_t capacity);
char32_t DesktopGetKeyboardKeyCharacter(uint32_t keyCode);

namespace {

std::atomic<ScriptedKeyboardLayout*> g_pScriptedLayout{nullptr};

constexpr uint32_t kStandardNumericPad[kNumericPadKeyCount] = {
    0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49,  // digits 0-9
    0x53,                                                        // decimal
    0xB5,                                                        // divide
};

bool IsNumericPadKey(ENumericPadKey key) { return int32_t(key) >= 0 && int32_t(key) < kNumericPadKeyCount; }

bool DesktopAnswers() { return GetWindowBackEnd() == EWindowBackEnd::Desktop && DesktopHasKeyboardLayout(); }

} // namespace

uint32_t GetStandardNumericPadKeyCode(ENumericPadKey key) {
    return IsNumericPadKey(key) ? kStandardNumericPad[int32_t(key)] : 0;
}

int32_t CopyKeyName(const char16_t* name, size_t length, char16_t* buffer, int32_t capacity) {
    if (buffer == nullptr || capacity < 1) return 0;
    const size_t n = std::min(length, size_t(capacity - 1));
    std::copy(name, name + n, buffer);
    buffer[n] = 0;
    return int32_t(n);
}

ScriptedKeyboardLayout::ScriptedKeyboardLayout() {
    std::copy(std::begin(kStandardNumericPad), std::end(kStandardNumericPad), m_aNumericPad);
}

void ScriptedKeyboardLayout::SetKey(uint32_t keyCode, const char* name, char32_t character) {
    if (keyCode > 0xFF) return;
    m_aNames[keyCode] = name != nullptr ? Utf8ToUtf16(name) : std::u16string();
    m_aCharacters[keyCode] = character;
}

void ScriptedKeyboardLayout::SetNumericPadKeyCode(ENumericPadKey key, uint32_t keyCode) {
    if (IsNumericPadKey(key)) m_aNumericPad[int32_t(key)] = keyCode;
}

int32_t ScriptedKeyboardLayout::GetKeyName(uint32_t keyCode, char16_t* buffer, int32_t capacity) const {
    if (keyCode > 0xFF) return CopyKeyName(u"", 0, buffer, capacity);
    const std::u16string& name = m_aNames[keyCode];
    return CopyKeyName(name.data(), name.size(), buffer, capacity);
}

char32_t ScriptedKeyboardLayout::GetKeyCharacter(uint32_t keyCode) const {
    return keyCode <= 0xFF ? m_aCharacters[keyCode] : 0;
}

uint32_t ScriptedKeyboardLayout::GetNumericPadKeyCode(ENumericPadKey key) const {
    return IsNumericPadKey(key) ? m_aNumericPad[int32_t(key)] : 0;
}

ScriptedKeyboardLayout* InstallScriptedKeyboardLayout(ScriptedKeyboardLayout* layout) {
    return g_pScriptedLayout.exchange(layout, std::memory_order_acq_rel);
}

bool HasKeyboardLayout() {
    return g_pScriptedLayout.load(std::memory_order_acquire) != nullptr || DesktopAnswers();
}

int32_t GetKeyboardKeyName(uint32_t keyCode, char16_t* buffer, int32_t capacity) {
    if (const ScriptedKeyboardLayout* layout = g_pScriptedLayout.load(std::memory_order_acquire))
        return layout->GetKeyName(keyCode, buffer, capacity);
    if (keyCode <= 0xFF && DesktopAnswers()) return DesktopGetKeyboardKeyName(keyCode, buffer, capacity);
    return CopyKeyName(u"", 0, buffer, capacity);
}

char32_t GetKeyboardKeyCharacter(uint32_t keyCode) {
    if (const ScriptedKeyboardLayout* layout = g_pScriptedLayout.load(std::memory_order_acquire))
        return layout->GetKeyCharacter(keyCode);
    if (keyCode <= 0xFF && DesktopAnswers()) return DesktopGetKeyboardKeyCharacter(keyCode);
    return 0;
}

uint32_t GetNumericPadKeyCode(ENumericPadKey key) {
    if (const ScriptedKeyboardLayout* layout = g_pScriptedLayout.load(std::memory_order_acquire))
        return layout->GetNumericPadKeyCode(key);
    // The desktop's numeric pad sends the standard codes whatever the layout.
    return DesktopAnswers() ? GetStandardNumericPadKeyCode(key) : 0;
}

} // namespace platform
