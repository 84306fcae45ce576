#pragma once
// Values of the survey layer: one property of one object, typed as the query language reports it
// (a CIM type code) and holding text, a number, a flag or a list of numbers. 64-bit unsigned
// properties arrive as decimal text with the CIM type 21, as the query language delivers them.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// CIM type codes.
constexpr int32_t kCimSInt16 = 2;
constexpr int32_t kCimSInt32 = 3;
constexpr int32_t kCimReal32 = 4;
constexpr int32_t kCimString = 8;
constexpr int32_t kCimBoolean = 11;
constexpr int32_t kCimUInt8 = 17;
constexpr int32_t kCimUInt16 = 18;
constexpr int32_t kCimUInt32 = 19;
constexpr int32_t kCimUInt64 = 21;
constexpr int32_t kCimArrayFlag = 0x2000;

enum class ESurveyValueKind : uint8_t {
    Empty,        // the object has no such property
    Null,         // the property exists without a value
    Text,
    Boolean,
    Integer,
    Real,
    IntegerArray,
};

struct SSurveyValue {
    ESurveyValueKind m_eKind = ESurveyValueKind::Empty;
    int32_t m_nCimType = 0;
    std::string m_sText;
    int64_t m_nInteger = 0;
    float m_fReal = 0.0f;
    bool m_bBoolean = false;
    std::vector<int64_t> m_aIntegers;

    static SSurveyValue Text(std::string text, int32_t cimType = kCimString);
    static SSurveyValue Boolean(bool value);
    static SSurveyValue SInt16(int16_t value);
    static SSurveyValue UInt16(uint16_t value);
    static SSurveyValue UInt32(uint32_t value);
    static SSurveyValue Real32(float value);
    // Decimal text with the CIM type of a 64-bit unsigned number.
    static SSurveyValue UInt64(uint64_t value);
    static SSurveyValue UInt16Array(const std::vector<uint16_t>& values);
    static SSurveyValue Null(int32_t cimType);

    // The value as the query language compares it: text as it is, numbers in decimal, flags as
    // "TRUE" or "FALSE"; empty for the rest.
    std::string ToComparableText() const;
};

struct SSurveyProperty {
    std::string m_sName;
    SSurveyValue m_Value;
};

// One object of a class: its properties in the order the source gave them.
struct SSurveyObject {
    std::string m_sClass;
    std::vector<SSurveyProperty> m_aProperties;

    // Adds the property, or replaces the value of one of the same name.
    void Set(const std::string& name, SSurveyValue value);
    // The property's value (names compared without regard to letter case, as the query language
    // does), or null when the object has none.
    const SSurveyValue* Get(const std::string& name) const;
};

} // namespace platform
