#include "system/serializer/ZJsonSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/math/SVector.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/io/ZTextWriter.h"
#include "system/serializer/SerializerSupport.h"

using serializer::InfoOf;

namespace {

constexpr char kFixedPropertyKey[] = "\"GetPropertyName_not_available_in_GameRelease\":";

// What replaces a byte of a string, or null when it stays.
inline const char* EscapeOf(char c) {
    switch (c) {
    case '\\': return "\\\\";
    case '"': return "\\\"";
    case '/': return "\\/";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
    }
}

struct SEscapeTable {
    bool m_aEscape[256] = {};
    constexpr SEscapeTable() {
        for (char c : {'\\', '"', '/', '\b', '\f', '\n', '\r', '\t'}) m_aEscape[uint8_t(c)] = true;
    }
};
constexpr SEscapeTable kEscape;

// Hands the escaped form of the characters to append(bytes, count), piece by piece: the runs
// that stay as they are and the escapes that replace the other bytes.
template <typename Append>
void AppendEscaped(const char* characters, uint32_t length, Append&& append) {
    uint32_t runStart = 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (!kEscape.m_aEscape[uint8_t(characters[i])]) continue;
        append(characters + runStart, i - runStart);
        append(EscapeOf(characters[i]), 2);
        runStart = i + 1;
    }
    append(characters + runStart, length - runStart);
}

// Scalar text into buffer with the type's text operation and an empty format; -1 when the type
// has none.
int32_t FormatScalar(const void* value, const ZTypeInfo* type, char* buffer, size_t size) {
    if (type->m_pFormat == nullptr) return -1;
    const uint16_t code = type->m_pTypeID->m_nBasicType;
    static const ZString kNoFormat;
    if (code == BASICTYPE_FLOAT32 || code == BASICTYPE_FLOAT64) {
        double d = code == BASICTYPE_FLOAT32 ? double(*static_cast<const float*>(value)) : *static_cast<const double*>(value);
        if (!std::isfinite(d)) d = code == BASICTYPE_FLOAT32 ? double(0.047f) : 0.047;
        // The text of their to-text operation ("%f"), made without printf: fixed notation with
        // six decimals is exactly what "%f" gives.
        const std::to_chars_result result = std::to_chars(buffer, buffer + size, d, std::chars_format::fixed, 6);
        return result.ec == std::errc() ? int32_t(result.ptr - buffer) : -1;
    }
    return type->m_pFormat(value, type, buffer, size, kNoFormat);
}

} // namespace

// ---- construction and the component interface -------------------------------------------------

ZJsonSerializer::ZJsonSerializer(const SComponentArguments& arguments)
    : m_pWriter(serializer::InterfaceOfArgument<ITextWriter>(arguments, 0)) {}

ZJsonSerializer::ZJsonSerializer(ITextWriter* writer) : m_pWriter(writer) {}

bool ZJsonSerializer::SetTarget(IComponentInterface*) { return false; }

bool ZJsonSerializer::Serialize(const ZVariantRef& value) {
    m_sError = ZString();
    if (m_pWriter == nullptr) {
        m_sError = ZString::FromCString("JsonSerializer: no text writer");
        return false;
    }
    if (value.IsEmpty()) return true;
    const ZTypeInfo* type = InfoOf(value.GetTypeID());
    if (type == nullptr) {
        m_sError = ZString::FromCString("JsonSerializer: the value's type is not registered");
        return false;
    }
    m_nDepth = 0;
    m_bDepthExceeded = false;
    WriteValue(value.GetData(), type);
    if (m_bDepthExceeded) {
        m_sError = ZString::FromCString("JsonSerializer: value nested too deeply; the excess was written as null");
        return false;
    }
    return true;
}

// ---- text ------------------------------------------------------------------------------------

// Text is gathered in the serializer's buffer and handed to the text writer in large pieces.
void ZJsonSerializer::Write(const char* text, uint32_t length) {
    if (length > kBufferSize - m_nBuffered) {
        Flush();
        if (length >= kBufferSize) {
            m_pWriter->Write(text, length);
            return;
        }
    }
    std::memcpy(m_aBuffer + m_nBuffered, text, length);
    m_nBuffered += length;
}

void ZJsonSerializer::Flush() {
    if (m_nBuffered != 0) m_pWriter->Write(m_aBuffer, m_nBuffered);
    m_nBuffered = 0;
}

void ZJsonSerializer::WriteValue(const void* value, const ZTypeInfo* type) {
    if (m_pWriter == nullptr) return;
    WriteAny(value, type);
    Flush();
}

void ZJsonSerializer::Write(const char* text) { Write(text, uint32_t(std::strlen(text))); }

void ZJsonSerializer::WriteQuotedString(const char* characters, uint32_t length) {
    Write("\"", 1);
    AppendEscaped(characters, length, [this](const char* piece, uint32_t count) { Write(piece, count); });
    Write("\"", 1);
}

bool ZJsonSerializer::Enter() {
    if (m_nDepth >= kMaxDepth) {
        m_bDepthExceeded = true;
        Write("null", 4);
        return false;
    }
    ++m_nDepth;
    return true;
}

// ---- values ----------------------------------------------------------------------------------

// Out of line: the number buffer is on the stack only while a scalar is written, not in every
// frame of a deep composite.
[[gnu::noinline]] void ZJsonSerializer::WriteScalar(const void* value, const ZTypeInfo* type) {
    char buffer[kNumberBufferSize];
    const int32_t n = FormatScalar(value, type, buffer, sizeof buffer);
    if (n > 0) {
        Write(buffer, uint32_t(n));
    } else if (n < 0 && type->m_pFormat == nullptr) {
        Write(const_cast<ZTypeInfo*>(type)->GetFullName());
    }
}

void ZJsonSerializer::WriteAny(const void* value, const ZTypeInfo* type) {
    if (type == nullptr) return;
    const TypeID id = type->m_pTypeID;
    const uint16_t code = id != nullptr ? id->m_nBasicType : uint16_t(BASICTYPE_NONE);

    if (code >= 2 && code <= 31) {
        if (code == BASICTYPE_STRINGLITERAL) {
            // A literal's value is its character pointer: written as the string it points at.
            const char* text = static_cast<const char*>(value);
            if (text == nullptr) {
                Write("null", 4);
            } else {
                WriteQuotedString(text, uint32_t(std::strlen(text)));
            }
            return;
        }
        WriteScalar(value, type);
        return;
    }
    if (code == BASICTYPE_ZSTRING) {
        const ZString& text = *static_cast<const ZString*>(value);
        WriteQuotedString(text.CStr(), text.Length());
        return;
    }
    if (code == BASICTYPE_VOID) {
        Write("null", 4);
        return;
    }
    if (id == TypeOf<ZVariant>()) {
        const ZVariant& variant = *static_cast<const ZVariant*>(value);
        if (variant.IsEmpty()) {
            Write("null", 4);
        } else {
            WriteAny(variant.GetData(), InfoOf(variant.GetTypeID()));
        }
        return;
    }
    if (id == TypeOf<SVector3>()) {
        float components[3];
        std::memcpy(components, value, sizeof components);
        WriteVectorComponents(components, 3);
        return;
    }
    if (id == TypeOf<float4>()) {
        float components[4];
        std::memcpy(components, value, sizeof components);
        WriteVectorComponents(components, 4);
        return;
    }
    if (id == TypeOf<ZDynamicObject>()) {
        WriteDynamicObject(value);
        return;
    }
    if (id == TypeOf<ZGuidString>()) {
        // A GUID kept with its text (dynamic objects hold GUIDs this way): the text.
        const ZString& text = static_cast<const ZGuidString*>(value)->m_sText;
        WriteQuotedString(text.CStr(), text.Length());
        return;
    }
    if ((type->m_nFlags & TYPEINFO_CONTAINER) != 0) {
        if (type->IsMap()) {
            WriteMap(value, type);
        } else if (type->IsArray()) {
            WriteContainer(value, type);
        }
        return;
    }
    if (type->IsClass()) {
        const int64_t guidOffset = id == TypeOf<ZGuid>() ? 0 : type->FindInterfaceOffset(TypeOf<ZGuid>());
        if (guidOffset >= 0) {
            char text[37];
            static_cast<const ZGuid*>(static_cast<const void*>(static_cast<const char*>(value) + guidOffset))->ToChars(text);
            Write("\"", 1);
            Write(text, 36);
            Write("\"", 1);
            return;
        }
        WriteObject(value, type);
    }
    // Enumerations, TypeID and the other kinds are not written.
}

void ZJsonSerializer::WriteVectorComponents(const float* components, uint32_t count) {
    static const char* const kKeys[] = {"\"x\":", ",\"y\":", ",\"z\":", ",\"w\":"};
    Write("{", 1);
    for (uint32_t i = 0; i < count; ++i) {
        Write(kKeys[i]);
        char buffer[kNumberBufferSize];
        const std::to_chars_result result =
            std::to_chars(buffer, buffer + sizeof buffer, double(components[i]), std::chars_format::fixed, 6);
        if (result.ec == std::errc()) Write(buffer, uint32_t(result.ptr - buffer));
    }
    Write("}", 1);
}

void ZJsonSerializer::WriteDynamicObject(const void* value) {
    const ZDynamicObject& object = *static_cast<const ZDynamicObject*>(value);
    const ZDynamicObject::Members* members = object.GetMembers();
    if (members == nullptr) {
        const ZVariant& held = object.GetValue();
        if (held.IsEmpty()) {
            Write("null", 4);
        } else {
            WriteAny(held.GetData(), InfoOf(held.GetTypeID()));
        }
        return;
    }
    if (!Enter()) return;
    Write("{", 1);
    bool first = true;
    for (const SDynamicObjectKeyValuePair& pair : *members) {
        if (!first) Write(",", 1);
        first = false;
        WriteQuotedString(pair.sKey.CStr(), pair.sKey.Length());
        Write(":", 1);
        WriteDynamicObject(&pair.value);
    }
    Write("}", 1);
    Leave();
}

void ZJsonSerializer::WriteContainer(const void* value, const ZTypeInfo* type) {
    const ZArrayTypeInfo* array = type->AsArray();
    if (array == nullptr || array->m_pContainerOperations == nullptr) return;
    const SContainerOperations& operations = *array->m_pContainerOperations;
    const ZTypeInfo* elementType = InfoOf(array->m_pElementType);
    if (!Enter()) return;
    void* container = const_cast<void*>(value);
    Write("[", 1);
    bool first = true;
    void* end = operations.m_pEnd(container);
    for (void* element = operations.m_pBegin(container); element != end; element = operations.m_pNext(container, element)) {
        if (!first) Write(",", 1);
        first = false;
        WriteAny(element, elementType);
    }
    Write("]", 1);
    Leave();
}

void ZJsonSerializer::WriteMap(const void* value, const ZTypeInfo* type) {
    const ZMapTypeInfo* map = type->AsMap();
    if (map == nullptr || map->m_pContainerOperations == nullptr) return;
    const ZTypeInfo* pairInfo = InfoOf(map->m_pPairType);
    const ZClassTypeInfo* pairType = pairInfo != nullptr ? pairInfo->AsClass() : nullptr;
    if (pairType == nullptr) return;
    const SContainerOperations& operations = *map->m_pContainerOperations;
    if (!Enter()) return;
    void* container = const_cast<void*>(value);
    Write("{", 1);
    bool first = true;
    void* end = operations.m_pEnd(container);
    for (void* element = operations.m_pBegin(container); element != end; element = operations.m_pNext(container, element)) {
        if (!first) Write(",", 1);
        first = false;
        const char* pair = static_cast<const char*>(element);
        for (uint32_t i = 0; i < pairType->m_nMemberCount; ++i) {
            const STypeMember& member = pairType->m_pMembers[i];
            const ZTypeInfo* memberType = InfoOf(member.m_pType);
            if (i == 0) {
                // Keys that are not strings are quoted so that the object stays an object.
                const bool isString = memberType != nullptr && memberType->m_pTypeID == TypeOf<ZString>();
                if (!isString) Write("\"", 1);
                WriteAny(pair + member.m_nOffset, memberType);
                if (!isString) Write("\"", 1);
                Write(":", 1);
            } else {
                WriteAny(pair + member.m_nOffset, memberType);
            }
        }
    }
    Write("}", 1);
    Leave();
}

void ZJsonSerializer::WriteObject(const void* value, const ZTypeInfo* type) {
    const ZClassTypeInfo* info = type->AsClass();
    if (info == nullptr) return;
    if (!Enter()) return;
    const char* object = static_cast<const char*>(value);
    Write("{", 1);
    for (uint32_t i = 0; i < info->m_nBaseCount; ++i) {
        const ZTypeInfo* base = InfoOf(info->m_pBases[i].m_pType);
        if (base != nullptr && base->IsClass()) WriteObject(object + info->m_pBases[i].m_nOffset, base);
    }
    for (uint32_t i = 0; i < info->m_nMemberCount; ++i) {
        if (i != 0) Write(",", 1);
        Write(kFixedPropertyKey, sizeof kFixedPropertyKey - 1);
        const STypeMember& member = info->m_pMembers[i];
        WriteAny(object + member.m_nOffset, InfoOf(member.m_pType));
    }
    Write("}", 1);
    Leave();
}

// ---- helpers ---------------------------------------------------------------------------------

void EscapeJsonChars(const char* characters, uint32_t length, TArray<char>& out) {
    AppendEscaped(characters, length, [&out](const char* piece, uint32_t count) { out.AppendRange(piece, count); });
}

ZString EscapeJsonString(const ZString& s) {
    const uint32_t length = s.Length();
    if (length == 0) return ZString();
    bool plain = true;
    for (uint32_t i = 0; i < length && plain; ++i) plain = !kEscape.m_aEscape[uint8_t(s[i])];
    if (plain) return s;
    TArray<char> buffer;
    buffer.Reserve(length + 16 > 256 ? length + 16 : 256);
    EscapeJsonChars(s.CStr(), length, buffer);
    return ZString::FromBytes(buffer.Data(), buffer.Size());
}

ZString SerializeToJsonString(const ZVariantRef& value) {
    if (value.IsEmpty()) return ZString();
    TArray<uint8_t> bytes;
    bytes.Reserve(256);
    {
        // Both live on this frame: the writer's reference on the stream is given back before
        // the stream goes, so neither is ever deleted through the allocator.
        ZMemoryOutputStream stream(&bytes);
        ZTextWriter writer(&stream);
        ZJsonSerializer serializer(&writer);
        serializer.Serialize(value);
    }
    if (bytes.Size() == 0) return ZString();
    return ZString::FromBytes(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}
