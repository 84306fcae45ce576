#pragma once
// The keyboard layout: what the keys of the keyboard are called and which character each types,
// in the layout the user has chosen, by key code.
//
// Key codes are the keyboard's scan codes as the engine's keyboard numbers its keys: the PC
// set-1 scan code, with the keys that send an 0xE0 prefix folded into bit 7 (0x1C Enter, 0x9C
// the numeric pad's Enter; 0x45 Num Lock, 0xC5 Pause). Codes above 0xFF name no key.
//
// Back ends: the desktop back end (SDL2) answers once the window layer has started its video
// system; the null back end has no layout and answers nothing (no name, no character, code 0),
// so callers fall back to their own English names. Tests install a ScriptedKeyboardLayout,
// which answers in place of either.
#include <cstdint>
#include <string>

namespace platform {

// Whether a layout answers: a scripted layout is installed, or the desktop back end runs.
bool HasKeyboardLayout();

// The name the system gives the key, as UTF-16 in `buffer` (room for `capacity` units, a
// terminating zero included; cut to fit). Returns the length of the name written (0 when the key
// has no name, there is no layout, or capacity is below 1).
int32_t GetKeyboardKeyName(uint32_t keyCode, char16_t* buffer, int32_t capacity);

// The character the key types with no modifier held (numeric-pad keys type their digit or sign
// whatever the Num Lock state); 0 when it types none, is a dead key, or there is no layout.
char32_t GetKeyboardKeyCharacter(uint32_t keyCode);

// The numeric-pad keys, in the order of the engine's numeric-pad table.
enum class ENumericPadKey : int32_t {
    Digit0 = 0,  // Digit0 + n is the key of digit n
    Decimal = 10,
    Divide = 11,
};
inline constexpr int32_t kNumericPadKeyCount = 12;

// The key code of a numeric-pad key in the current layout; 0 when there is no layout or the key
// is out of range.
uint32_t GetNumericPadKeyCode(ENumericPadKey key);

// A layout whose answers a test sets. Keys it does not list have no name and no character; its
// numeric-pad codes are the standard ones unless set.
class ScriptedKeyboardLayout {
public:
    ScriptedKeyboardLayout();
    // name: UTF-8 (null or empty: none); character: 0 for none.
    void SetKey(uint32_t keyCode, const char* name, char32_t character);
    void SetNumericPadKeyCode(ENumericPadKey key, uint32_t keyCode);

    int32_t GetKeyName(uint32_t keyCode, char16_t* buffer, int32_t capacity) const;
    char32_t GetKeyCharacter(uint32_t keyCode) const;
    uint32_t GetNumericPadKeyCode(ENumericPadKey key) const;

private:
    std::u16string m_aNames[256];
    char32_t m_aCharacters[256] = {};
    uint32_t m_aNumericPad[kNumericPadKeyCount] = {};
};

// Installs the scripted layout (null removes it) and returns the previous one; the layer does
// not own it.
ScriptedKeyboardLayout* InstallScriptedKeyboardLayout(ScriptedKeyboardLayout* layout);

// The standard key codes of the numeric-pad keys (0x52 for digit 0 ... 0x53 decimal, 0xB5 divide).
uint32_t GetStandardNumericPadKeyCode(ENumericPadKey key);

// Copies `name` (UTF-16, `length` units) into the buffer as the queries above do: cut to
// capacity - 1 units, zero-terminated. Returns the length written.
int32_t CopyKeyName(const char16_t* name, size_t length, char16_t* buffer, int32_t capacity);

} // namespace platform
