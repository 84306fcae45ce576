#include "application/survey/ZWmiQuery.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/survey/SurveySource.h"

namespace {

bool IsSet(const platform::SSurveyValue& value) {
    return value.m_eKind != platform::ESurveyValueKind::Empty && value.m_eKind != platform::ESurveyValueKind::Null;
}

} // namespace

ZWmiQuery::~ZWmiQuery() = default;

bool ZWmiQuery::Connect(int32_t kind) {
    platform::ISurveySource* source = platform::GetSurveySource();
    if (source == nullptr || !source->IsAvailable()) {
        m_sError = "Failed to create WMI instance."_zs;
        m_nResult = platform::kSurveyErrorFailed;
        return false;
    }
    const int32_t result = kind >= 0 && kind <= 2 ? source->Connect(platform::ESurveyNamespace(kind))
                                                  : platform::kSurveyErrorInvalidNamespace;
    if (result != 0) {
        m_sError = "Could not connect to WMI server instance."_zs;
        m_nResult = result;
        return false;
    }
    m_nNamespace = kind;
    m_bConnected = true;
    return true;
}

bool ZWmiQuery::Query(const char* className, const TArray<ZString>& properties) {
    if (!m_bConnected) {
        m_sError = "Need to initialize the query first!"_zs;
        return false;
    }
    const ZString text = "SELECT "_zs + ZString::Join(","_zs, properties) + " FROM " + (className != nullptr ? className : "");
    return Execute(text, properties);
}

bool ZWmiQuery::RunQuery(const ZString& text, const TArray<ZString>& properties) {
    if (text.IsEmpty()) return false;
    if (!m_bConnected) {
        m_sError = "Need to initialize the query first!"_zs;
        return false;
    }
    return Execute(text, properties);
}

bool ZWmiQuery::Execute(const ZString& text, const TArray<ZString>& properties) {
    std::vector<platform::SSurveyObject> objects;
    const int32_t result = platform::ExecuteSurveyQuery(platform::ESurveyNamespace(m_nNamespace), text.CStr(), &objects);
    if (result != 0) {
        m_sError = "WMI Query failed"_zs;
        m_nResult = result;
        return false;
    }
    // Every object becomes a row with the requested properties, in the order asked for.
    for (const platform::SSurveyObject& object : objects) {
        TArray<SWmiProperty> row;
        for (uint32_t i = 0; i < properties.Size(); ++i) {
            SWmiProperty entry;
            entry.m_sName = properties[i];
            const platform::SSurveyValue* value =
                object.Get(std::string(properties[i].CStr(), properties[i].Length()));
            if (value != nullptr) {
                entry.m_value = *value;
                entry.m_nCimType = value->m_nCimType;
            }
            row.PushBack(std::move(entry));
        }
        m_aRows.PushBack(std::move(row));
    }
    return true;
}

const SWmiProperty* ZWmiQuery::Find(uint32_t row, const ZString& name) const {
    if (row >= m_aRows.Size()) return nullptr;
    const TArray<SWmiProperty>& entries = m_aRows[row];
    for (uint32_t i = 0; i < entries.Size(); ++i) {
        const ZString& entryName = entries[i].m_sName;
        if (entryName.Length() == name.Length() && memcmp(entryName.CStr(), name.CStr(), name.Length()) == 0)
            return &entries[i];
    }
    return nullptr;
}

bool ZWmiQuery::GetString(uint32_t row, const ZString& name, ZString& out, bool allowAnyCimType) const {
    out = ZString();
    const SWmiProperty* entry = Find(row, name);
    if (entry == nullptr) return false;
    if (!allowAnyCimType && entry->m_nCimType != platform::kCimString) return false;
    if (entry->m_value.m_eKind != platform::ESurveyValueKind::Text || entry->m_value.m_sText.empty()) return false;
    const std::string& text = entry->m_value.m_sText;
    out = ZString::FromBytes(text.data(), uint32_t(text.size())).Trim();
    return true;
}

bool ZWmiQuery::GetIPEnabled(uint32_t row, bool& out) const {
    out = false;
    const SWmiProperty* entry = Find(row, "IPEnabled"_zs);
    if (entry == nullptr || entry->m_nCimType != platform::kCimBoolean ||
        entry->m_value.m_eKind != platform::ESurveyValueKind::Boolean)
        return false;
    out = entry->m_value.m_bBoolean;
    return true;
}

bool ZWmiQuery::GetUInt16(const ZString& name, uint16_t& out) const {
    out = 0;
    const SWmiProperty* entry = Find(0, name);
    if (entry == nullptr || entry->m_nCimType != platform::kCimUInt16 || !IsSet(entry->m_value)) return false;
    out = uint16_t(entry->m_value.m_nInteger);
    return true;
}

bool ZWmiQuery::GetUInt32(const ZString& name, uint32_t& out) const {
    out = 0;
    const SWmiProperty* entry = Find(0, name);
    if (entry == nullptr || entry->m_nCimType != platform::kCimUInt32 || !IsSet(entry->m_value)) return false;
    out = uint32_t(entry->m_value.m_nInteger);
    return true;
}

bool ZWmiQuery::GetFloat(const ZString& name, float& out) const {
    out = 0.0f;
    const SWmiProperty* entry = Find(0, name);
    if (entry == nullptr || entry->m_nCimType != platform::kCimReal32 || !IsSet(entry->m_value)) return false;
    out = entry->m_value.m_fReal;
    return true;
}

bool ZWmiQuery::GetCurrentTimeZone(int16_t& out) const {
    out = 0;
    const SWmiProperty* entry = Find(0, "CurrentTimeZone"_zs);
    if (entry == nullptr || entry->m_nCimType != platform::kCimSInt16 || !IsSet(entry->m_value)) return false;
    out = int16_t(entry->m_value.m_nInteger);
    return true;
}

bool ZWmiQuery::GetChassisType(uint16_t& out) {
    out = 0;
    const SWmiProperty* entry = Find(0, "ChassisTypes"_zs);
    if (entry == nullptr || (entry->m_nCimType & platform::kCimArrayFlag) == 0 || !IsSet(entry->m_value)) return false;
    if (entry->m_value.m_aIntegers.empty()) return false;
    out = uint16_t(entry->m_value.m_aIntegers.front());
    return true;
}
