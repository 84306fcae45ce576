#pragma once
// ZTypedStreamWriter: writes one reflected value as a typed value stream, the self-describing
// binary form of saved games. The stream carries a description of every type it uses ahead of
// the values, so that ZTypedStreamReader can load it into types that changed since.
//
// Layout (little-endian, no alignment or padding):
//   u32 format version (kTypedStreamVersion), the root type's descriptor, the root value.
// String record: u32 w; bit 31 set: w & 0x7FFFFFFF characters follow and the string takes the
//   next index of the string table; clear: w is the index of a string written before.
// Type descriptor: a kind byte, then
//   0 (described before): u32 index into the type table;
//   1 (reflected class): name record, u32 base count, the bases' descriptors, u32 property
//     count, then per property u32 property id (CRC-32 of the name) and its type's descriptor;
//   2 (container): name record, the element type's descriptor;
//   3 (any other type): name record.
//   Kinds 1 to 3 take the next index of the type table when their kind byte is written, before
//   their nested descriptors. Names are full type names (TArray<int32>).
// Values by the type's kind: class: the bases' values, then the properties' values; container:
//   u32 count, then the elements in iteration order; primitive: its bytes; enumeration: the
//   name record of the value's name ("[Unknown]" without one); ZString: a string record;
//   TypeID: the referenced type's descriptor; ZVariant: the held type's descriptor and, unless
//   void, the held value (a ZGuidString goes as a ZString); any other type: nothing.
//
// A member, element or held value whose type is not registered is described as void and
// writes nothing, so that the stream stays readable. A null TypeID value is written as void.
#include <cstdint>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IOutputStream.h"

class ZTypeInfo;

inline constexpr uint32_t kTypedStreamVersion = 3;

// Type descriptor kinds.
enum ETypedStreamKind : uint8_t {
    TYPEDSTREAM_KIND_REFERENCE = 0,
    TYPEDSTREAM_KIND_CLASS = 1,
    TYPEDSTREAM_KIND_CONTAINER = 2,
    TYPEDSTREAM_KIND_LEAF = 3,
};

// The text of an enumeration value that has no name.
inline constexpr char kTypedStreamUnknownEnumName[] = "[Unknown]";

class ZTypedStreamWriter {
public:
    // The stream is not owned and must outlive the writer.
    explicit ZTypedStreamWriter(IOutputStream* stream);
    ZTypedStreamWriter(const ZTypedStreamWriter&) = delete;
    ZTypedStreamWriter& operator=(const ZTypedStreamWriter&) = delete;

    // A complete stream: the version word, the root type's descriptor and the root value. False
    // when the value's type is not registered or the stream refused bytes.
    bool WriteTypedValue(const ZVariantRef& value);
    bool WriteTypedValue(const void* value, const ZTypeInfo* type);

    void WriteString(const ZString& s);
    // A descriptor of type (null: void).
    void WriteType(const ZTypeInfo* type);
    void WriteValue(const void* value, const ZTypeInfo* type);

    // True once a write to the stream failed.
    bool HasError() const { return m_bError; }

private:
    void WriteBytes(const void* bytes, uint64_t count);
    void WriteU32(uint32_t value);
    void WriteU8(uint8_t value);

    IOutputStream* m_pStream;
    THashMap<const ZTypeInfo*, uint32_t> m_TypeMap;
    THashMap<ZString, uint32_t> m_StringMap;
    bool m_bError = false;
};
