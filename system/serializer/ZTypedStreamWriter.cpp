#include "system/serializer/ZTypedStreamWriter.h"

#include <cstring>

#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/serializer/SerializerSupport.h"

using serializer::InfoOf;

namespace {

const ZTypeInfo* VoidTypeInfo() { return InfoOf(TypeOf<void>()); }

} // namespace

ZTypedStreamWriter::ZTypedStreamWriter(IOutputStream* stream) : m_pStream(stream) {
    GetTypeRegistry(); // the core types must be registered before their descriptions are read
}

void ZTypedStreamWriter::WriteBytes(const void* bytes, uint64_t count) {
    if (count == 0) return;
    if (m_pStream == nullptr || m_bError) {
        m_bError = true;
        return;
    }
    if (m_pStream->Write(bytes, int64_t(count)) != int64_t(count)) m_bError = true;
}

void ZTypedStreamWriter::WriteU32(uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    WriteBytes(bytes, 4);
}

void ZTypedStreamWriter::WriteU8(uint8_t value) { WriteBytes(&value, 1); }

bool ZTypedStreamWriter::WriteTypedValue(const ZVariantRef& value) {
    const ZTypeInfo* type = value.IsEmpty() ? VoidTypeInfo() : InfoOf(value.GetTypeID());
    if (type == nullptr) return false;
    return WriteTypedValue(value.GetData(), type);
}

bool ZTypedStreamWriter::WriteTypedValue(const void* value, const ZTypeInfo* type) {
    if (type == nullptr) return false;
    WriteU32(kTypedStreamVersion);
    WriteType(type);
    WriteValue(value, type);
    return !m_bError;
}

void ZTypedStreamWriter::WriteString(const ZString& s) {
    if (const uint32_t* index = m_StringMap.FindValue(s)) {
        WriteU32(*index);
        return;
    }
    m_StringMap.Insert(s, m_StringMap.Count());
    const uint32_t length = s.Length();
    WriteU32(length | 0x80000000u);
    WriteBytes(s.CStr(), length);
}

void ZTypedStreamWriter::WriteType(const ZTypeInfo* type) {
    if (type == nullptr) type = VoidTypeInfo();
    if (const uint32_t* index = m_TypeMap.FindValue(type)) {
        WriteU8(TYPEDSTREAM_KIND_REFERENCE);
        WriteU32(*index);
        return;
    }
    m_TypeMap.Insert(type, m_TypeMap.Count());
    const ZString name = ZString::FromCString(const_cast<ZTypeInfo*>(type)->GetFullName());
    if (const ZClassTypeInfo* info = type->AsClass()) {
        WriteU8(TYPEDSTREAM_KIND_CLASS);
        WriteString(name);
        WriteU32(info->m_nBaseCount);
        for (uint32_t i = 0; i < info->m_nBaseCount; ++i) WriteType(InfoOf(info->m_pBases[i].m_pType));
        WriteU32(info->m_nMemberCount);
        for (uint32_t i = 0; i < info->m_nMemberCount; ++i) {
            WriteU32(info->m_pMembers[i].m_nID);
            WriteType(InfoOf(info->m_pMembers[i].m_pType));
        }
    } else if ((type->m_nFlags & TYPEINFO_CONTAINER) != 0) {
        WriteU8(TYPEDSTREAM_KIND_CONTAINER);
        WriteString(name);
        TypeID element = nullptr;
        if (const ZArrayTypeInfo* array = type->AsArray()) {
            element = array->m_pElementType;
        } else if (const ZMapTypeInfo* map = type->AsMap()) {
            element = map->m_pPairType;
        }
        WriteType(InfoOf(element));
    } else {
        WriteU8(TYPEDSTREAM_KIND_LEAF);
        WriteString(name);
    }
}

void ZTypedStreamWriter::WriteValue(const void* value, const ZTypeInfo* type) {
    if (type == nullptr || m_bError) return;
    const char* bytes = static_cast<const char*>(value);
    if (const ZClassTypeInfo* info = type->AsClass()) {
        for (uint32_t i = 0; i < info->m_nBaseCount; ++i) {
            WriteValue(bytes + info->m_pBases[i].m_nOffset, InfoOf(info->m_pBases[i].m_pType));
        }
        for (uint32_t i = 0; i < info->m_nMemberCount; ++i) {
            WriteValue(bytes + info->m_pMembers[i].m_nOffset, InfoOf(info->m_pMembers[i].m_pType));
        }
        return;
    }
    if ((type->m_nFlags & TYPEINFO_CONTAINER) != 0) {
        const SContainerOperations* operations = nullptr;
        TypeID element = nullptr;
        if (const ZArrayTypeInfo* array = type->AsArray()) {
            operations = array->m_pContainerOperations;
            element = array->m_pElementType;
        } else if (const ZMapTypeInfo* map = type->AsMap()) {
            operations = map->m_pContainerOperations;
            element = map->m_pPairType;
        }
        if (operations == nullptr) {
            WriteU32(0);
            return;
        }
        void* container = const_cast<void*>(value);
        const uint32_t count = operations->m_pCount(container);
        const ZTypeInfo* elementType = InfoOf(element);
        WriteU32(count);
        void* end = operations->m_pEnd(container);
        void* item = operations->m_pBegin(container);
        for (uint32_t i = 0; i < count && item != end; ++i, item = operations->m_pNext(container, item)) {
            WriteValue(item, elementType);
        }
        return;
    }
    if (type->IsFundamental()) {
        WriteBytes(value, type->m_nSize);
        return;
    }
    if (const ZEnumTypeInfo* info = type->AsEnum()) {
        int32_t number;
        switch (type->m_nSize) {
        case 1: number = *static_cast<const int8_t*>(value); break;
        case 2: number = *static_cast<const int16_t*>(value); break;
        case 4: number = *static_cast<const int32_t*>(value); break;
        default: number = 0x7FFFFFFF; break;
        }
        const char* name = nullptr;
        for (const SEnumEntry* entry = info->m_pFirstEntry; entry != info->m_pEndEntry; ++entry) {
            int32_t entryValue = entry->m_nValue;
            if (type->m_nSize == 1) entryValue = int8_t(entryValue);
            if (type->m_nSize == 2) entryValue = int16_t(entryValue);
            if (entryValue == number && entry->m_pName != nullptr) {
                name = entry->m_pName;
                break;
            }
        }
        WriteString(name != nullptr ? ZString::FromCString(name) : ZString::FromLiteral(kTypedStreamUnknownEnumName));
        return;
    }
    const TypeID id = type->m_pTypeID;
    if (id == TypeOf<ZString>()) {
        WriteString(*static_cast<const ZString*>(value));
        return;
    }
    if (id == TypeOf<TypeID>()) {
        WriteType(InfoOf(*static_cast<const TypeID*>(value)));
        return;
    }
    if (id == TypeOf<ZVariant>()) {
        const ZVariant& variant = *static_cast<const ZVariant*>(value);
        TypeID held = variant.IsEmpty() ? TypeOf<void>() : UnqualifiedType(variant.GetTypeID());
        const void* data = variant.GetData();
        if (held == TypeOf<ZGuidString>()) {
            held = TypeOf<ZString>();
            data = &static_cast<const ZGuidString*>(data)->m_sText;
        }
        const ZTypeInfo* heldType = InfoOf(held);
        // A held value that can't be described is written as void.
        if (heldType == nullptr) heldType = VoidTypeInfo();
        WriteType(heldType);
        if (heldType->m_pTypeID != TypeOf<void>()) WriteValue(data, heldType);
        return;
    }
    // Any other type writes nothing.
}
