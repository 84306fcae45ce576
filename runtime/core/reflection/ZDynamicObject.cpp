#include "runtime/core/reflection/ZDynamicObject.h"

#include <cstring>

#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/string/CharBuffer.h"
#include "runtime/core/string/ZStringFormat.h"

namespace {

constinit const ZDynamicObject g_EmptyDynamicObject;

// Reflected values are followed through pointers; a chain of pointers that comes back to a
// value already on the way would never end, so conversion stops this deep.
constexpr int kMaxFromValueDepth = 64;

using Members = ZDynamicObject::Members;
using Elements = ZDynamicObject::Elements;

bool KeyMatches(const ZString& key, const char* text, size_t length) {
    return (key.CStr() == text && key.Length() == length) ||
           (key.Length() == length && std::memcmp(key.CStr(), text, length) == 0);
}

SDynamicObjectKeyValuePair* FindPair(Members* members, const char* key, size_t length) {
    if (members == nullptr) return nullptr;
    for (SDynamicObjectKeyValuePair& pair : *members) {
        if (KeyMatches(pair.sKey, key, length)) return &pair;
    }
    return nullptr;
}

// The descriptions of the dynamic-object types come with the core types of the registry.
void EnsureCoreTypes() { GetTypeRegistry(); }

// ---- text form ------------------------------------------------------------------------------

// Appends the bytes as the inside of a JSON string: '"', '\' and control characters escaped,
// everything else (UTF-8 included) as it is.
void AppendEscaped(TArray<char>& out, const char* text, uint32_t length) {
    static constexpr char kHex[] = "0123456789abcdef";
    uint32_t start = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        AppendBytes(out, text + start, int32_t(i - start));
        start = i + 1;
        char escape[6] = {'\\', 0, 0, 0, 0, 0};
        int32_t n = 2;
        switch (c) {
        case '"': escape[1] = '"'; break;
        case '\\': escape[1] = '\\'; break;
        case '\b': escape[1] = 'b'; break;
        case '\f': escape[1] = 'f'; break;
        case '\n': escape[1] = 'n'; break;
        case '\r': escape[1] = 'r'; break;
        case '\t': escape[1] = 't'; break;
        default:
            escape[1] = 'u';
            escape[2] = '0';
            escape[3] = '0';
            escape[4] = kHex[c >> 4];
            escape[5] = kHex[c & 15];
            n = 6;
            break;
        }
        AppendBytes(out, escape, n);
    }
    AppendBytes(out, text + start, int32_t(length - start));
}

void AppendQuoted(TArray<char>& out, const char* text, uint32_t length) {
    out.PushBack('"');
    AppendEscaped(out, text, length);
    out.PushBack('"');
}

// The offset of target inside a value of the class: 0 for the class itself, else the offset of
// the base (at any depth) that is target; -1 when it is neither.
int64_t FindBaseOffset(const ZTypeInfo* info, TypeID target) {
    return info->m_pTypeID == target ? 0 : info->FindInterfaceOffset(target);
}

void WriteValue(const ZDynamicObject& value, TArray<char>& out);

void WriteScalarByType(TypeID type, const void* data, TArray<char>& out) {
    ZTypeInfo* info = GetTypeInfo(type);
    const uint16_t code = type->m_nBasicType;
    if (code >= 2 && code <= 31) {
        if (info == nullptr) {
            AppendBytes(out, "<unregistered type>");
        } else if (info->m_pFormat == nullptr) {
            AppendBytes(out, info->GetFullName());
        } else {
            char buffer[256];
            const int32_t n = info->m_pFormat(data, info, buffer, sizeof buffer, ZString());
            if (n >= 0 && size_t(n) < sizeof buffer) {
                AppendBytes(out, buffer, n);
            } else {
                // Longer than the buffer (a float64 of 1e300 prints 308 digits): not cut off.
                const ZString text = info->ToString(data);
                AppendBytes(out, text.CStr(), int32_t(text.Length()));
            }
        }
        return;
    }
    if (code == BASICTYPE_ZSTRING) {
        const ZString& text = *static_cast<const ZString*>(data);
        AppendQuoted(out, text.CStr(), text.Length());
        return;
    }
    if (info != nullptr && info->IsClass()) {
        const int64_t guidOffset = FindBaseOffset(info, TypeOf<ZGuid>());
        if (guidOffset >= 0) {
            char text[37];
            reinterpret_cast<const ZGuid*>(static_cast<const char*>(data) + guidOffset)->ToChars(text);
            AppendQuoted(out, text, 36);
            return;
        }
        const int64_t guidStringOffset = FindBaseOffset(info, TypeOf<ZGuidString>());
        if (guidStringOffset >= 0) {
            const ZString& text =
                reinterpret_cast<const ZGuidString*>(static_cast<const char*>(data) + guidStringOffset)->m_sText;
            AppendQuoted(out, text.CStr(), text.Length());
            return;
        }
    }
    const char* name = info != nullptr ? info->GetFullName() : "<unregistered type>";
    const ZString message = ZString::FormatArgs("ZDynamicObject::ToString() unknown type: {0}"_zs, name);
    AppendQuoted(out, message.CStr(), message.Length());
}

void WriteValue(const ZDynamicObject& value, TArray<char>& out) {
    if (const Elements* elements = value.GetElements()) {
        out.PushBack('[');
        bool first = true;
        for (const ZDynamicObject& element : *elements) {
            if (!first) out.PushBack(',');
            first = false;
            WriteValue(element, out);
        }
        out.PushBack(']');
        return;
    }
    if (const Members* members = value.GetMembers()) {
        out.PushBack('{');
        bool first = true;
        for (const SDynamicObjectKeyValuePair& pair : *members) {
            if (!first) out.PushBack(',');
            first = false;
            AppendQuoted(out, pair.sKey.CStr(), pair.sKey.Length());
            out.PushBack(':');
            WriteValue(pair.value, out);
        }
        out.PushBack('}');
        return;
    }
    const TypeID type = value.GetTypeID();
    if (type == nullptr || type == TypeOf<void>() || value.GetValue().m_pData == nullptr) {
        AppendBytes(out, "null", 4);
        return;
    }
    WriteScalarByType(type, value.GetValue().m_pData, out);
}

// ---- reflected values -------------------------------------------------------------------------

bool FromValueAt(TypeID type, const void* value, ZDynamicObject& out, int depth);

void AddClassMembers(const ZClassTypeInfo* info, const char* object, ZDynamicObject& out, int depth) {
    if (depth > kMaxFromValueDepth) return;
    if (info->m_pBases != nullptr) {
        for (uint16_t i = 0; i < info->m_nBaseCount; ++i) {
            const ZTypeInfo* base = GetTypeInfo(info->m_pBases[i].m_pType);
            if (base != nullptr && base->IsClass()) {
                AddClassMembers(base->AsClass(), object + info->m_pBases[i].m_nOffset, out, depth + 1);
            }
        }
    }
    if (info->m_pMembers == nullptr) return;
    for (uint16_t i = 0; i < info->m_nMemberCount; ++i) {
        const STypeMember& member = info->m_pMembers[i];
        ZDynamicObject converted;
        if (FromValueAt(member.m_pType, object + member.m_nOffset, converted, depth + 1)) {
            out.AddMember(member.m_pName != nullptr ? member.m_pName : "", converted);
        }
    }
}

bool FromValueAt(TypeID type, const void* value, ZDynamicObject& out, int depth) {
    for (;;) {
        if (type == nullptr || depth > kMaxFromValueDepth) return false;
        type = UnqualifiedType(type);
        if (type->IsPointer()) {
            const void* pointee = value != nullptr ? *static_cast<const void* const*>(value) : nullptr;
            if (pointee == nullptr) {
                out.Clear();
                return true;
            }
            type = type->m_pTarget;
            value = pointee;
            ++depth;
            continue;
        }
        if (type == TypeOf<ZVariant>() || type == TypeOf<ZVariantRef>()) {
            if (value == nullptr) return false;
            const ZVariantRef& held = *static_cast<const ZVariantRef*>(value);
            type = held.m_TypeID;
            value = held.m_pData;
            if (type == nullptr) type = TypeOf<void>();
            ++depth;
            continue;
        }
        break;
    }
    const uint16_t code = type->m_nBasicType;
    if (code == BASICTYPE_VOID) {
        out.Clear();
        return true;
    }
    if (value == nullptr) return false;
    double number;
    switch (code) {
    case BASICTYPE_INT8: number = *static_cast<const int8_t*>(value); break;
    case BASICTYPE_INT16: number = *static_cast<const int16_t*>(value); break;
    case BASICTYPE_INT32: number = *static_cast<const int32_t*>(value); break;
    case BASICTYPE_UINT8: number = *static_cast<const uint8_t*>(value); break;
    case BASICTYPE_UINT16: number = *static_cast<const uint16_t*>(value); break;
    case BASICTYPE_UINT32: number = *static_cast<const uint32_t*>(value); break;
    case BASICTYPE_FLOAT32: number = *static_cast<const float*>(value); break;
    case BASICTYPE_FLOAT64: number = *static_cast<const double*>(value); break;
    case BASICTYPE_BOOL: out = ZDynamicObject::FromBool(*static_cast<const bool*>(value)); return true;
    case BASICTYPE_ZSTRING: out = ZDynamicObject::FromString(*static_cast<const ZString*>(value)); return true;
    default: {
        const ZTypeInfo* info = GetTypeInfo(type);
        if (info == nullptr) return false;
        if (info->IsEnum()) {
            switch (info->m_nSize) {
            case 1: number = *static_cast<const int8_t*>(value); break;
            case 2: number = *static_cast<const int16_t*>(value); break;
            case 4: number = *static_cast<const int32_t*>(value); break;
            default: number = 0x7FFFFFFF; break;
            }
            break;
        }
        if (info->IsClass()) {
            out.SetEmptyObject();
            AddClassMembers(info->AsClass(), static_cast<const char*>(value), out, depth);
            return true;
        }
        if ((info->m_nFlags & TYPEINFO_CONTAINER) != 0) {
            const SContainerOperations* operations = nullptr;
            TypeID elementType = nullptr;
            if (const ZArrayTypeInfo* array = info->AsArray()) {
                operations = array->m_pContainerOperations;
                elementType = array->m_pElementType;
            } else if (const ZMapTypeInfo* map = info->AsMap()) {
                operations = map->m_pContainerOperations;
                elementType = map->m_pPairType;
            }
            out.SetEmptyArray();
            if (operations == nullptr || operations->m_pBegin == nullptr || operations->m_pEnd == nullptr ||
                operations->m_pNext == nullptr) {
                return true;
            }
            void* container = const_cast<void*>(value);
            void* end = operations->m_pEnd(container);
            for (void* element = operations->m_pBegin(container); element != end;
                 element = operations->m_pNext(container, element)) {
                ZDynamicObject converted;
                if (FromValueAt(elementType, element, converted, depth + 1)) out.AppendMoved(converted);
            }
            return true;
        }
        return false;
    }
    }
    out = ZDynamicObject::FromNumber(number);
    return true;
}

// ---- GUID copies ------------------------------------------------------------------------------

ZDynamicObject GuidConverted(const ZDynamicObject& value) {
    const TypeID type = value.GetTypeID();
    const void* data = value.GetValue().m_pData;
    if (type == TypeOf<ZGuidString>()) return value;
    if (value.IsObject()) return ZDynamicObject(0u);
    if (value.IsArray()) return ZDynamicObject::MakeArray();
    if (data != nullptr && IsTypeCompatible(type, TypeOf<ZString>())) {
        ZGuid guid;
        if (ZGuid::FromString(*static_cast<const ZString*>(data), guid)) {
            const ZGuidString text(guid);
            return ZDynamicObject::FromTypedValue(TypeOf<ZGuidString>(), &text);
        }
    } else if (data != nullptr && IsTypeCompatible(type, TypeOf<ZGuid>())) {
        const ZGuidString text(*static_cast<const ZGuid*>(data));
        return ZDynamicObject::FromTypedValue(TypeOf<ZGuidString>(), &text);
    }
    return value;
}

void CopyTreeWithGuids(const ZDynamicObject& source, ZDynamicObject& destination) {
    if (const Elements* elements = source.GetElements()) {
        if (!destination.IsArray()) destination.SetEmptyArray(elements->Size());
        for (const ZDynamicObject& element : *elements) {
            ZDynamicObject converted = GuidConverted(element);
            destination.AppendMoved(converted);
            if ((element.IsArray() || element.IsObject()) && destination.GetElements() != nullptr) {
                CopyTreeWithGuids(element, destination.GetElements()->Back());
            }
        }
        return;
    }
    if (const Members* members = source.GetMembers()) {
        if (!destination.IsObject()) destination.SetEmptyObject(members->Size());
        for (const SDynamicObjectKeyValuePair& pair : *members) {
            destination.Set(pair.sKey, GuidConverted(pair.value));
            if (pair.value.IsArray() || pair.value.IsObject()) {
                if (ZDynamicObject* copied = destination.Find(pair.sKey)) CopyTreeWithGuids(pair.value, *copied);
            }
        }
        return;
    }
    destination = GuidConverted(source);
}

} // namespace

// ---- construction and kind ---------------------------------------------------------------------

ZDynamicObject::ZDynamicObject(uint32_t reserveMembers) { SetEmptyObject(reserveMembers); }

ZDynamicObject ZDynamicObject::MakeArray(uint32_t reserveElements) {
    ZDynamicObject array;
    array.SetEmptyArray(reserveElements);
    return array;
}

ZDynamicObject ZDynamicObject::CopyConstruct(const ZVariant& source) {
    if (source.m_pTypeID == TypeOf<ZDynamicObject>() && source.m_pData != nullptr) {
        return *static_cast<const ZDynamicObject*>(source.m_pData);
    }
    return FromTypedValue(source.m_pTypeID, source.m_pData);
}

ZDynamicObject ZDynamicObject::FromCString(const char* text) {
    if (text == nullptr) return ZDynamicObject();
    return FromString(ZString::FromCString(text));
}

ZDynamicObject ZDynamicObject::FromTypedValue(TypeID type, const void* value) {
    EnsureCoreTypes();
    ZDynamicObject result;
    if (type != nullptr) result.m_value.Assign(type, value);
    return result;
}

void ZDynamicObject::SetEmptyObject(uint32_t n) {
    EnsureCoreTypes();
    m_value.SetDefault(TypeOf<Members>());
    if (n != 0 && IsObject()) GetMembers()->Reserve(n);
}

void ZDynamicObject::SetEmptyArray(uint32_t n) {
    EnsureCoreTypes();
    m_value.SetDefault(TypeOf<Elements>());
    if (n != 0 && IsArray()) GetElements()->Reserve(n);
}

uint32_t ZDynamicObject::Size() const {
    if (const Members* members = GetMembers()) return members->Size();
    if (const Elements* elements = GetElements()) return elements->Size();
    return 0;
}

const ZDynamicObject& ZDynamicObject::Empty() { return g_EmptyDynamicObject; }

// ---- members ------------------------------------------------------------------------------------

ZDynamicObject& ZDynamicObject::Set(const ZString& key, const ZDynamicObject& value) {
    Members* members = GetMembers();
    if (members == nullptr) return *this;
    if (SDynamicObjectKeyValuePair* pair = FindPair(members, key.CStr(), key.Length())) {
        pair->value = value;
        return *this;
    }
    // Appending may move the members; a value that is one of them is copied first.
    if (container_detail::PointsInto(&value, members->Begin(), members->End())) {
        const ZDynamicObject copy(value);
        return Set(key, copy);
    }
    SDynamicObjectKeyValuePair* pair = members->EmplaceBack();
    pair->value = value;
    pair->sKey = key;
    return *this;
}

ZDynamicObject& ZDynamicObject::SetByName(const char* key, ZDynamicObject& value) {
    Members* members = GetMembers();
    if (members == nullptr || key == nullptr) return *this;
    const size_t length = std::strlen(key);
    if (SDynamicObjectKeyValuePair* pair = FindPair(members, key, length)) {
        pair->value = std::move(value);
        return *this;
    }
    ZDynamicObject moved(std::move(value));
    SDynamicObjectKeyValuePair* pair = members->EmplaceBack();
    pair->sKey = ZString::FromBytes(key, uint32_t(length));
    pair->value = std::move(moved);
    return *this;
}

void ZDynamicObject::AddMember(const char* key, ZDynamicObject& value) {
    Members* members = GetMembers();
    if (members == nullptr || key == nullptr) return;
    ZDynamicObject moved(std::move(value));
    SDynamicObjectKeyValuePair* pair = members->EmplaceBack();
    pair->sKey = ZString::FromCString(key);
    pair->value = std::move(moved);
}

void ZDynamicObject::AddArgs(const ZDynamicObject& value) {
    Members* members = GetMembers();
    if (members == nullptr) return;
    ZDynamicObject copy(value);
    SDynamicObjectKeyValuePair* pair = members->EmplaceBack();
    pair->value = std::move(copy);
    pair->sKey = "args"_zs;
}

void ZDynamicObject::SetNumberIfPresent(const ZString& key, double number) {
    if (ZDynamicObject* member = Find(key)) member->m_value.Assign(TypeOf<double>(), &number);
}

const ZDynamicObject& ZDynamicObject::Get(const ZString& key) const {
    const ZDynamicObject* member = Find(key);
    return member != nullptr ? *member : Empty();
}

ZDynamicObject* ZDynamicObject::Find(const char* key, size_t length) {
    SDynamicObjectKeyValuePair* pair = FindPair(GetMembers(), key, length);
    return pair != nullptr ? &pair->value : nullptr;
}

const ZDynamicObject* ZDynamicObject::Find(const char* key, size_t length) const {
    return const_cast<ZDynamicObject*>(this)->Find(key, length);
}

ZDynamicObject* ZDynamicObject::Find(const ZString& key) { return Find(key.CStr(), key.Length()); }
const ZDynamicObject* ZDynamicObject::Find(const ZString& key) const { return Find(key.CStr(), key.Length()); }

bool ZDynamicObject::TryGet(const ZString& key, ZDynamicObject& out) const {
    const ZDynamicObject* member = Find(key);
    if (member == nullptr) return false;
    if (member != &out) out = *member;
    return true;
}

SDynamicObjectKeyValuePair* ZDynamicObject::FindMember(const ZString& key) {
    return FindPair(GetMembers(), key.CStr(), key.Length());
}

const SDynamicObjectKeyValuePair* ZDynamicObject::FindMember(const ZString& key) const {
    return const_cast<ZDynamicObject*>(this)->FindMember(key);
}

bool ZDynamicObject::EqualsString(const char* text) const {
    const ZString* held = m_value.GetValue<ZString>();
    if (held == nullptr || text == nullptr) return false;
    const size_t length = std::strlen(text);
    return held->Length() == length && std::memcmp(held->CStr(), text, length) == 0;
}

ZString ZDynamicObject::GetString(const char* defaultText) const {
    if (m_value.m_pData != nullptr && !IsNull() && IsTypeCompatible(m_value.m_pTypeID, TypeOf<ZString>())) {
        return *static_cast<const ZString*>(m_value.m_pData); // a ZGuidString starts with its text
    }
    if (defaultText == nullptr) return ZString();
    return ZString::FromBorrowed(defaultText, uint32_t(std::strlen(defaultText)));
}

// ---- elements -----------------------------------------------------------------------------------

const ZDynamicObject& ZDynamicObject::At(uint32_t index) const {
    const Elements* elements = GetElements();
    if (elements == nullptr || index >= elements->Size()) return Empty();
    return (*elements)[index];
}

void ZDynamicObject::Append(const ZDynamicObject& value) {
    Elements* elements = GetElements();
    if (elements == nullptr) return;
    if (container_detail::PointsInto(&value, elements->Begin(), elements->End())) {
        ZDynamicObject copy(value);
        elements->PushBack(std::move(copy));
        return;
    }
    elements->PushBack(value);
}

void ZDynamicObject::AppendMoved(ZDynamicObject& value) {
    Elements* elements = GetElements();
    if (elements == nullptr) return;
    ZDynamicObject moved(std::move(value));
    elements->PushBack(std::move(moved));
}

// ---- paths ----------------------------------------------------------------------------------------

ZDynamicObject* ZDynamicObject::GetByPath(const ZString& path) {
    ZDynamicObject* current = this;
    const char* p = path.CStr();
    uint32_t n = path.Length();
    while (n != 0) {
        if (!current->IsObject()) return nullptr;
        const char* dot = static_cast<const char*>(std::memchr(p, '.', n));
        const uint32_t headLength = dot != nullptr ? uint32_t(dot - p) : n;
        ZDynamicObject* member = current->Find(p, headLength);
        if (member == nullptr || dot == nullptr) return member;
        current = member;
        p = dot + 1;
        n -= headLength + 1;
    }
    return current;
}

const ZDynamicObject* ZDynamicObject::GetByPath(const ZString& path) const {
    return const_cast<ZDynamicObject*>(this)->GetByPath(path);
}

bool ZDynamicObject::TryGetByPath(const ZString& path, ZDynamicObject& out) const {
    const ZDynamicObject* found = GetByPath(path);
    if (found == nullptr) return false;
    if (found != &out) out = *found;
    return true;
}

bool ZDynamicObject::SetByPath(const ZString& path, const ZDynamicObject& value) {
    // The value may lie inside this tree: take a copy before anything is changed.
    ZDynamicObject copy(value);
    ZDynamicObject* current = this;
    const char* p = path.CStr();
    uint32_t n = path.Length();
    for (;;) {
        if (n == 0) {
            *current = std::move(copy);
            return true;
        }
        if (!current->IsObject()) return false;
        const char* dot = static_cast<const char*>(std::memchr(p, '.', n));
        const uint32_t headLength = dot != nullptr ? uint32_t(dot - p) : n;
        const uint32_t restLength = dot != nullptr ? n - headLength - 1 : 0;
        ZDynamicObject* member = current->Find(p, headLength);
        if (member == nullptr) {
            ZDynamicObject* members = current;
            const ZString head = ZString::FromBytes(p, headLength);
            if (restLength == 0) {
                members->Set(head, copy);
                return true;
            }
            members->Set(head, ZDynamicObject(0u));
            member = members->Find(head);
            if (member == nullptr) return false;
        }
        current = member;
        if (dot == nullptr) {
            *current = std::move(copy);
            return true;
        }
        p = dot + 1;
        n = restLength;
    }
}

// ---- text and reflection -------------------------------------------------------------------------

void ZDynamicObject::ToString(TArray<char>& out) const { WriteValue(*this, out); }

ZString ZDynamicObject::ToString() const {
    TArray<char> buffer;
    buffer.Reserve(256);
    WriteValue(*this, buffer);
    return buffer.IsEmpty() ? ZString() : ZString::FromBytes(buffer.Data(), buffer.Size());
}

bool ZDynamicObject::FromValue(TypeID type, const void* value, ZDynamicObject& out) {
    EnsureCoreTypes();
    return FromValueAt(type, value, out, 0);
}

void ZDynamicObject::CopyWithGuids(const ZDynamicObject& source, ZDynamicObject& destination) {
    if (&source == &destination) {
        const ZDynamicObject copy(source);
        CopyTreeWithGuids(copy, destination);
        return;
    }
    CopyTreeWithGuids(source, destination);
}
