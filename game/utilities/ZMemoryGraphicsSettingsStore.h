#pragma once
// The in-memory graphics settings store.
#include <cstdint>

#include "game/utilities/IGraphicsSettingsStore.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/string/ZString.h"

// A settings store in memory. Value names compare without regard to case, as in the platform
// store; values keep their kind; a key that cannot be opened can be simulated.
class ZMemoryGraphicsSettingsStore : public IGraphicsSettingsStore {
public:
    enum EValueKind : uint32_t { eKind_Number = 0, eKind_Binary = 1 };

    bool Open() override;
    void Close() override;
    bool ReadValue(const char* name, uint32_t& value) override;
    bool WriteNumber(const char* name, uint32_t value) override;
    bool WriteBinary(const char* name, uint32_t bits) override;

    // When set, Open fails (the key cannot be opened or created).
    void SetUnavailable(bool unavailable) { m_bUnavailable = unavailable; }

    // Direct access, without opening.
    void Set(const char* name, uint32_t value, EValueKind kind = eKind_Number);
    bool Has(const char* name) const;
    // The value, or fallback when it is missing.
    uint32_t Get(const char* name, uint32_t fallback = 0) const;
    EValueKind GetKind(const char* name) const;
    void Clear() { m_Values.Clear(); }
    int32_t GetValueCount() const { return m_Values.Count(); }

    int32_t GetOpenCount() const { return m_nOpenCount; }
    bool IsOpen() const { return m_bOpen; }

private:
    struct SValue {
        uint32_t m_nValue;
        EValueKind m_eKind;
    };
    TMap<ZString, SValue> m_Values;
    bool m_bUnavailable = false;
    bool m_bOpen = false;
    int32_t m_nOpenCount = 0;
};
