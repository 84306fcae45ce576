#pragma once
// ZIniFileSection: one named section of an INI file object: a name and its keys with their
// values, ordered byte-wise by key (keys are case-sensitive). Owned by its ZIniFile.
#include "runtime/core/config/IIniFile.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/string/ZString.h"

class ZIniFileSection final : public IIniFileSection {
public:
    explicit ZIniFileSection(const ZString& name) : m_sName(name) {}
    ~ZIniFileSection() override = default;
    ZIniFileSection(const ZIniFileSection&) = delete;
    ZIniFileSection& operator=(const ZIniFileSection&) = delete;

    const ZString& GetName() const override { return m_sName; }
    const ZString& GetValue(const ZString& key) const override;
    bool GetValueBool(const ZString& key, bool defaultValue) const override;
    int32_t GetValueInt(const ZString& key, int32_t defaultValue) const override;
    TIniEnumerator<ZString> GetKeys() const override;

    // Sets the key to the value, replacing an old value; returns the stored value.
    const ZString& SetValue(const ZString& key, const ZString& value);
    int32_t CountKeys() const { return m_Values.Count(); }

private:
    ZString m_sName;
    TMap<ZString, ZString> m_Values;
};

// The rules of GetValueBool and GetValueInt on a text, for other readers of INI-style values.
bool ParseIniBool(const ZString& text, bool defaultValue);
int32_t ParseIniInt(const ZString& text, int32_t defaultValue);
