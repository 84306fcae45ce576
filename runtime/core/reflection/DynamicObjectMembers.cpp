#include "runtime/core/reflection/DynamicObjectMembers.h"

#include <cmath>
#include <cstring>

#include "runtime/core/math/SVector.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/FormatToBuffer.h"

namespace {

void AppendTyped(ZDynamicObject::Members& members, const ZString& key, TypeID type, const void* value) {
    GetTypeRegistry(); // the core types' descriptions
    SDynamicObjectKeyValuePair* pair = members.EmplaceBack();
    pair->sKey = key;
    pair->value.m_value.Assign(type, value);
}

} // namespace

void AppendDynamicString(ZDynamicObject::Members& members, const ZString& key, const ZString& value) {
    AppendTyped(members, key, TypeOf<ZString>(), &value);
}

void AppendDynamicGuid(ZDynamicObject::Members& members, const ZString& key, const ZGuid& value) {
    const ZString text = value.ToString();
    AppendTyped(members, key, TypeOf<ZString>(), &text);
}

void AppendDynamicBool(ZDynamicObject::Members& members, const ZString& key, bool value) {
    AppendTyped(members, key, TypeOf<bool>(), &value);
}

void AppendDynamicNumber(ZDynamicObject::Members& members, const ZString& key, int32_t value) {
    AppendDynamicNumber(members, key, double(value));
}

void AppendDynamicNumber(ZDynamicObject::Members& members, const ZString& key, float value) {
    AppendDynamicNumber(members, key, double(value));
}

void AppendDynamicNumber(ZDynamicObject::Members& members, const ZString& key, double value) {
    AppendTyped(members, key, TypeOf<double>(), &value);
}

bool TryGetEnumByPath(const ZDynamicObject* holder, const ZString& path, const ZTypeInfo* enumType, int32_t* out) {
    if (holder == nullptr || out == nullptr) return false;
    const ZDynamicObject* member = holder->GetByPath(path);
    if (member == nullptr) return false;
    ZString text;
    if (!ZVariantRef(member->m_value).TryGetString(text)) return false;
    const ZEnumTypeInfo* info = enumType != nullptr ? enumType->AsEnum() : nullptr;
    if (info == nullptr) return false;
    for (const SEnumEntry* entry = info->m_pFirstEntry; entry != info->m_pEndEntry; ++entry) {
        if (entry->m_pName != nullptr && std::strcmp(entry->m_pName, text.CStr()) == 0) {
            *out = entry->m_nValue;
            return true;
        }
    }
    return false;
}

uint64_t GetUInt64(const ZVariantRef& value, const uint64_t* defaultValue) {
    const TypeID type = UnqualifiedType(value.m_TypeID);
    if (type == TypeOf<double>() && value.m_pData != nullptr) {
        const double number = *static_cast<const double*>(value.m_pData);
        constexpr double kTwo63 = 9223372036854775808.0;
        constexpr uint64_t kIndefinite = 0x8000000000000000ull;
        if (std::isnan(number) || number >= 2.0 * kTwo63 || number < -kTwo63) return kIndefinite;
        if (number >= kTwo63) return uint64_t(number - kTwo63) + kIndefinite;
        return uint64_t(int64_t(number));
    }
    if (value.m_pData != nullptr && type != nullptr && type != TypeOf<void>() &&
        IsTypeCompatible(type, TypeOf<uint64_t>())) {
        return *static_cast<const uint64_t*>(value.m_pData);
    }
    return defaultValue != nullptr ? *defaultValue : 0;
}

ZDynamicObject& Vector3ToDynamicText(ZDynamicObject& out, const SVector3& vector) {
    char text[200];
    const int n = FormatToBuffer(text, sizeof text, "%g, %g, %g", double(vector.x), double(vector.y), double(vector.z));
    out.Clear();
    out = ZDynamicObject::FromString(ZString::FromBytes(text, uint32_t(n > 0 ? n : 0)));
    return out;
}
