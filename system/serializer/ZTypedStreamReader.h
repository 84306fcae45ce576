#pragma once
// ZTypedStreamReader: reads a typed value stream (ZTypedStreamWriter.h has the layout) into the
// types of this build.
//
// Types are found by the names the stream gives them; members are matched by property id and
// type, base classes by type. Stored members that the current type lacks, or whose type
// differs, are read and dropped; members of the current type that the stream lacks keep what
// construction gave them, except that its primitive and enumeration members (bool aside, which
// can hold no such value) first receive the fill byte kTypedStreamFill (a 32-bit member reads
// 0xFEFEFEFE), which the save system takes as "absent". An enumeration name the current type
// does not know leaves the fill as well. A stored bool reads as 0 or 1 whatever its byte.
//
// Saved games and online data reach this reader from outside, so every number it reads is
// checked before use: string and type indices against their tables, kind bytes, string lengths
// and element counts against what the stream still holds, the nesting of descriptors and values
// against kMaxDepth, and the number of values against the stream's size (a stream can't make
// the reader do unbounded work or take unbounded memory). A stored container whose element type
// is not the current container's element type is read and dropped. A failed check, a short
// read, or a value of a type that is not registered (whose size is unknown, so it can be
// neither read nor skipped) fails the whole read: ReadTypedValue then answers the void value,
// and GetErrorText says what was wrong and where.
//
// A reader serves one stream on one thread.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IInputStream.h"
#include "system/serializer/ZTypedStreamWriter.h"

class ZTypeInfo;

// The byte that members the stream has no value for are filled with.
inline constexpr uint8_t kTypedStreamFill = 0xFE;

// A type as the stream describes it.
struct STypedStreamTypeRef {
    uint32_t m_nKind = 0;               // ETypedStreamKind: 1, 2 or 3
    ZString m_sName;                    // full type name as stored
    const ZTypeInfo* m_pType = nullptr; // registered under that name, or null
    uint32_t m_nDescriptor = 0xFFFFFFFFu; // entry of the class or container table; none for a leaf
};

class ZTypedStreamReader {
public:
    // Deepest nesting of type descriptors and values together.
    static constexpr uint32_t kMaxDepth = 128;
    // Values a stream may describe: this many per byte of the stream, plus kValueAllowance.
    static constexpr uint64_t kValuesPerByte = 16;
    static constexpr uint64_t kValueAllowance = 1u << 14;
    // Bytes of container elements a stream may make the reader allocate: this many per byte of
    // the stream, plus kElementBytesAllowance.
    static constexpr uint64_t kElementBytesPerByte = 64;
    static constexpr uint64_t kElementBytesAllowance = 16u << 20;

    // The stream is not owned and must outlive the reader.
    explicit ZTypedStreamReader(IInputStream* stream);
    ZTypedStreamReader(const ZTypedStreamReader&) = delete;
    ZTypedStreamReader& operator=(const ZTypedStreamReader&) = delete;

    // The root value; void when the version is not kTypedStreamVersion, the root type is not
    // registered, or the stream is malformed (HasError, GetErrorText).
    ZVariant ReadTypedValue();

    bool HasError() const { return m_bFailed; }
    const ZString& GetErrorText() const { return m_sError; }

private:
    struct SClassDescriptor {
        TArray<STypedStreamTypeRef> m_aBases;
        TArray<TPair<uint32_t, STypedStreamTypeRef>> m_aProperties; // (property id, type)
        uint64_t m_nMinSize = ~0ull; // fewest bytes a value takes; computed on first use
    };
    struct SContainerDescriptor {
        STypedStreamTypeRef m_Element;
    };

    bool ReadString(ZString& out);
    bool ReadType(STypedStreamTypeRef& out);
    bool ReadTypeBody(STypedStreamTypeRef& out);
    // The fewest bytes a value of the described type can take (a lower bound).
    uint64_t MinEncodedSize(const STypedStreamTypeRef& r, uint32_t depth = 0);
    // Reads a value described by r into destination (which has r's type), or drops it when
    // destination is null.
    bool ReadValue(void* destination, const STypedStreamTypeRef& r);
    bool ReadClassValue(void* destination, const STypedStreamTypeRef& r);
    bool ReadContainerValue(void* destination, const STypedStreamTypeRef& r);
    bool ReadLeafValue(void* destination, const STypedStreamTypeRef& r);
    bool ReadElements(void* container, const STypedStreamTypeRef& element, uint32_t count);
    bool DropElements(const STypedStreamTypeRef& element, uint32_t count);

    bool ReadBytes(void* destination, uint64_t count);
    bool SkipBytes(uint64_t count);
    bool ReadU32(uint32_t& out);
    bool ReadU8(uint8_t& out);
    // Bytes the stream still holds, or -1 when it does not know its size.
    int64_t Remaining();
    // Count one more value, and bytes of container elements, against the budgets.
    bool CountValue();
    bool CountElementBytes(uint64_t bytes);
    // Records the first failure (printf-style reason, with the stream position) and answers
    // false.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    IInputStream* m_pStream;
    TArray<ZString> m_aStrings;
    TArray<STypedStreamTypeRef> m_aTypes;
    TArray<SClassDescriptor> m_aClasses;
    TArray<SContainerDescriptor> m_aContainers;
    int64_t m_nStreamSize = -1; // bytes from the start position to the end, -1 when unknown
    uint64_t m_nBytesRead = 0;
    uint64_t m_nValueCount = 0;
    uint64_t m_nElementBytes = 0;
    uint32_t m_nDepth = 0;
    bool m_bFailed = false;
    ZString m_sError;
};
