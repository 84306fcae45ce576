#pragma once
// ZScancodeNameProvider: the names and characters of the keyboard's 256 key codes (the
// keyboard's scan codes with the 0xE0 keys in bit 7), as the user interface shows keys ("Caps
// Lock", "Num 7") in the player's layout. The user interface fills the table from the keyboard
// layout or from the fixed English table and reads the entries. Without a layout (the null window
// back end) a fill from the layout gives the English table. Main thread only.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"

struct SScancodeNameEntry {
    int32_t m_nCharacterCode = 0;            // upper-case character the key types unmodified; 0 none
    char m_szCharacterText[16] = {};         // "&#%u;" of the character; empty for none
    char16_t m_szSystemKeyName[32] = {};     // the name the system reports; empty when the English name is used
    ZString m_sDisplayName;                  // title case, characters from 128 up as "&#%u;"
    ZString m_sSecondName;                   // not filled here
};

class ZScancodeNameProvider : public IComponentInterface {
public:
    static constexpr int32_t kEntryCount = 256;

    ZScancodeNameProvider() = default;
    ~ZScancodeNameProvider() override;

    // IComponentInterface: one process-wide object, not reference counted.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }
    void* QueryInterface(TypeID type) override;

    // Fills every entry from the current keyboard layout (the English table when there is none).
    void BuildFromLayout();
    // Fills every entry from the fixed English table.
    void BuildEnglish();
    bool IsBuilt() const { return m_bBuilt; }

    // The entry's character text once a fill completed; empty before, and for codes beyond 255.
    ZString GetCharacterText(int32_t code) const;
    // The entry of a code (0 to 255; others give an empty entry).
    const SScancodeNameEntry& GetEntry(int32_t code) const;

    // The English name of a key code, as the English table names it (Num Lock 0x45, Pause 0xC5).
    static const char* GetEnglishName(int32_t code);

    static TypeID StaticTypeID() { return TypeOf<ZScancodeNameProvider>(); }

private:
    void ClearEntry(SScancodeNameEntry& entry);
    void SetCharacter(SScancodeNameEntry& entry, char32_t character);
    void FillKeyName(SScancodeNameEntry& entry, int32_t code);

    SScancodeNameEntry m_aEntries[kEntryCount];
    bool m_bBuilt = false;
};

// The process's provider (constructed by the runtime input module); null before.
ZScancodeNameProvider* GetScancodeNameProvider();
ZScancodeNameProvider* SetScancodeNameProvider(ZScancodeNameProvider* provider);
