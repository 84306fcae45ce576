#include "game/utilities/ZMemoryGraphicsSettingsStore.h"

namespace {
ZString KeyOf(const char* name) { return ZString::FromCString(name != nullptr ? name : "").ToLower(); }
} // namespace

bool ZMemoryGraphicsSettingsStore::Open() {
    if (m_bUnavailable) return false;
    m_bOpen = true;
    ++m_nOpenCount;
    return true;
}

void ZMemoryGraphicsSettingsStore::Close() { m_bOpen = false; }

bool ZMemoryGraphicsSettingsStore::ReadValue(const char* name, uint32_t& value) {
    if (!m_bOpen) return false;
    const SValue* stored = m_Values.FindValue(KeyOf(name));
    if (stored == nullptr) return false;
    value = stored->m_nValue;
    return true;
}

bool ZMemoryGraphicsSettingsStore::WriteNumber(const char* name, uint32_t value) {
    if (!m_bOpen) return false;
    Set(name, value, eKind_Number);
    return true;
}

bool ZMemoryGraphicsSettingsStore::WriteBinary(const char* name, uint32_t bits) {
    if (!m_bOpen) return false;
    Set(name, bits, eKind_Binary);
    return true;
}

void ZMemoryGraphicsSettingsStore::Set(const char* name, uint32_t value, EValueKind kind) {
    m_Values.Insert(KeyOf(name), SValue{value, kind});
}

bool ZMemoryGraphicsSettingsStore::Has(const char* name) const { return m_Values.Contains(KeyOf(name)); }

uint32_t ZMemoryGraphicsSettingsStore::Get(const char* name, uint32_t fallback) const {
    const SValue* stored = m_Values.FindValue(KeyOf(name));
    return stored != nullptr ? stored->m_nValue : fallback;
}

ZMemoryGraphicsSettingsStore::EValueKind ZMemoryGraphicsSettingsStore::GetKind(const char* name) const {
    const SValue* stored = m_Values.FindValue(KeyOf(name));
    return stored != nullptr ? stored->m_eKind : eKind_Number;
}
