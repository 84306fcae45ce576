#include "platform/survey/SurveyValue.h"

#include <strings.h>

namespace platform {

namespace {

// A value of the kind and CIM type, its payload still empty.
SSurveyValue Make(ESurveyValueKind kind, int32_t cimType) {
    SSurveyValue value;
    value.m_eKind = kind;
    value.m_nCimType = cimType;
    return value;
}

SSurveyValue Integer(int64_t number, int32_t cimType) {
    SSurveyValue value = Make(ESurveyValueKind::Integer, cimType);
    value.m_nInteger = number;
    return value;
}

} // namespace

SSurveyValue SSurveyValue::Text(std::string text, int32_t cimType) {
    SSurveyValue value = Make(ESurveyValueKind::Text, cimType);
    value.m_sText = std::move(text);
    return value;
}

SSurveyValue SSurveyValue::Boolean(bool flag) {
    SSurveyValue value = Make(ESurveyValueKind::Boolean, kCimBoolean);
    value.m_bBoolean = flag;
    return value;
}

SSurveyValue SSurveyValue::SInt16(int16_t number) { return Integer(number, kCimSInt16); }
SSurveyValue SSurveyValue::UInt16(uint16_t number) { return Integer(number, kCimUInt16); }
SSurveyValue SSurveyValue::UInt32(uint32_t number) { return Integer(number, kCimUInt32); }

SSurveyValue SSurveyValue::Real32(float number) {
    SSurveyValue value = Make(ESurveyValueKind::Real, kCimReal32);
    value.m_fReal = number;
    return value;
}

SSurveyValue SSurveyValue::UInt64(uint64_t number) { return Text(std::to_string(number), kCimUInt64); }

SSurveyValue SSurveyValue::UInt16Array(const std::vector<uint16_t>& numbers) {
    SSurveyValue value = Make(ESurveyValueKind::IntegerArray, kCimUInt16 | kCimArrayFlag);
    value.m_aIntegers.assign(numbers.begin(), numbers.end());
    return value;
}

SSurveyValue SSurveyValue::Null(int32_t cimType) { return Make(ESurveyValueKind::Null, cimType); }

std::string SSurveyValue::ToComparableText() const {
    switch (m_eKind) {
    case ESurveyValueKind::Text: return m_sText;
    case ESurveyValueKind::Boolean: return m_bBoolean ? "TRUE" : "FALSE";
    case ESurveyValueKind::Integer: return std::to_string(m_nInteger);
    case ESurveyValueKind::Real: return std::to_string(m_fReal);
    default: return std::string();
    }
}

void SSurveyObject::Set(const std::string& name, SSurveyValue value) {
    for (SSurveyProperty& property : m_aProperties) {
        if (strcasecmp(property.m_sName.c_str(), name.c_str()) == 0) {
            property.m_Value = std::move(value);
            return;
        }
    }
    m_aProperties.push_back(SSurveyProperty{name, std::move(value)});
}

const SSurveyValue* SSurveyObject::Get(const std::string& name) const {
    for (const SSurveyProperty& property : m_aProperties)
        if (strcasecmp(property.m_sName.c_str(), name.c_str()) == 0) return &property.m_Value;
    return nullptr;
}

} // namespace platform
