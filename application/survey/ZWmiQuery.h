#pragma once
// The survey's query helper: connects to one namespace of the survey layer (platform/survey),
// runs one query, reads the requested properties of every object it returns into rows of typed
// values, and offers getters that check the property's CIM type and value before they hand a
// value out. Failures leave a message and a result code in the object and make the operation
// return false; they are never fatal. One object per query, used on one thread:
//
//     ZWmiQuery query;
//     if (query.Connect(0) && query.Query("Win32_BIOS", names)) query.GetString(0, "Name"_zs, name);
//
// Namespaces (the kind of Connect): 0 the general one, 1 the storage one, 2 the driver one.
#include <cstdint>

#include "platform/survey/SurveyValue.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// One value of one object: the name as the caller asked for it, a copy of the value and its CIM
// type (0 when the object has no such property).
struct SWmiProperty {
    ZString m_sName;
    platform::SSurveyValue m_value;
    int32_t m_nCimType = 0;
};

class ZWmiQuery {
public:
    ZWmiQuery() = default;
    ~ZWmiQuery();
    ZWmiQuery(const ZWmiQuery&) = delete;
    ZWmiQuery& operator=(const ZWmiQuery&) = delete;

    // Opens the namespace of the kind (0, 1 or 2).
    bool Connect(int32_t kind);
    // "SELECT <names joined with ","> FROM <className>", run and read.
    bool Query(const char* className, const TArray<ZString>& properties);
    // A complete query text, run and read; an empty text gives false and records nothing.
    bool RunQuery(const ZString& text, const TArray<ZString>& properties);

    // The getters first reset the output (empty text, false, 0), then find the row's first entry
    // whose name equals the requested one byte for byte. See ZWmiQuery.cpp for the checks.
    bool GetString(uint32_t row, const ZString& name, ZString& out, bool allowAnyCimType = false) const;
    bool GetIPEnabled(uint32_t row, bool& out) const;
    bool GetUInt16(const ZString& name, uint16_t& out) const;
    bool GetUInt32(const ZString& name, uint32_t& out) const;
    bool GetFloat(const ZString& name, float& out) const;
    bool GetCurrentTimeZone(int16_t& out) const;
    // The first element of the array property "ChassisTypes" of row 0.
    bool GetChassisType(uint16_t& out);

    uint32_t GetRowCount() const { return m_aRows.Size(); }

    ZString m_sError;        // message of the last failure
    int32_t m_nResult = 0;   // result code of the last failure that had one
    bool m_bConnected = false;
    int32_t m_nNamespace = -1;
    TArray<TArray<SWmiProperty>> m_aRows;

private:
    bool Execute(const ZString& text, const TArray<ZString>& properties);
    const SWmiProperty* Find(uint32_t row, const ZString& name) const;
};
