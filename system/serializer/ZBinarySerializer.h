#pragma once
// ZBinarySerializer: the BIN1 writer ("System.Serializer.BinarySerializer", an ISerializer).
//
// Serialize writes one typed value and everything it reaches as one BIN1 image (Bin1Format.h) to
// the output stream. It lays the value out in two passes: a layout pass that places every value
// in a data block held in memory and records the slots to patch, and an emit pass that writes the
// header, the data block, the pointer-fixup segment and the type-id segment. The object can
// serialize again afterwards; every call makes an independent image.
//
// Placement: the root lies at offset 0; every other value at the cursor rounded up to its type's
// alignment, arrays' and strings' storage 4 bytes further on at least (room for their count).
// Equal strings share one character run, and each type name is written once. The root and each
// value a variant points at are placed once per (address, type) pair: a value reached again
// through a variant refers to its first placement, and a variant that points back at an
// enclosing value refers to that value's placement instead of recursing forever. Array storage
// is likewise placed once per (first element, element type, count): arrays that share storage
// share it in the image, and storage that leads back to an array being laid out is referred to,
// not laid out again. The parts of a value (bases, members, elements) are laid out inside it or
// in its storage.
//
// Construction arguments (typed list): 1. the IOutputStream (or a component that offers one);
// 2. the target byte order as an integer: 1 little-endian (the default), 0 big-endian. A
// big-endian image has byte 4 of its header set and every scalar of the data block and every
// number of its segments byte-reversed; characters are written as they are.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/module/IModule.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IOutputStream.h"
#include "system/serializer/SerializerSupport.h"

class ZTypeInfo;

class ZBinarySerializer final : public TSerializerComponent<ZBinarySerializer> {
public:
    explicit ZBinarySerializer(const SComponentArguments& arguments);
    // Holds a reference on the stream (may be null); byteOrder as the construction argument.
    explicit ZBinarySerializer(IOutputStream* stream, uint32_t byteOrder = 1);
    ~ZBinarySerializer() override;
    ZBinarySerializer(const ZBinarySerializer&) = delete;
    ZBinarySerializer& operator=(const ZBinarySerializer&) = delete;

    // Reference counted; knows the interfaces ZBinarySerializer and ISerializer.

    // Takes an IOutputStream, or a component that offers one; null detaches.
    bool SetTarget(IComponentInterface* target) override;
    // False when there is no stream, the value's type is not registered, the image would reach
    // 4 GiB, or the stream refused bytes (the image is then incomplete).
    bool Serialize(const ZVariantRef& value) override;

    static TypeID StaticTypeID() { return TypeOf<ZBinarySerializer>(); }

    // One placement of the root or of a value a variant points at: its address, its type, its
    // offset in the data block (all ones until placed), and whether its layout is under way or
    // done.
    struct SSerializerEntry {
        const void* m_pObject;
        const ZTypeInfo* m_pType;
        uint64_t m_nOffset;
        uint8_t m_nState; // kNotLaidOut, kLayingOut, kLaidOut
    };

private:
    static constexpr uint64_t kUnplaced = ~0ull;
    static constexpr uint8_t kNotLaidOut = 0;
    static constexpr uint8_t kLayingOut = 1;
    static constexpr uint8_t kLaidOut = 2;

    uint32_t GetEntry(const void* object, const ZTypeInfo* type);
    uint64_t Allocate(uint64_t count, const ZTypeInfo* type, uint64_t gap);
    void WriteBytes(uint64_t offset, const void* source, uint64_t length, bool scalar = true);
    uint64_t GetTypeIndex(TypeID type);
    void LayOut(uint32_t entry);
    void LayOutValue(const uint8_t* value, const ZTypeInfo* type, uint64_t offset);
    void AppendTypeNameRecord(const ZString& name, TArray<uint8_t>& buffer, uint32_t& position);
    bool Emit();
    bool Write(const void* bytes, uint64_t size);
    void Reset();
    uint32_t Word(uint32_t value) const;

    IOutputStream* m_pStream;
    uint64_t m_nCursor;
    TArray<uint8_t> m_aData;
    TArray<SSerializerEntry> m_aEntries;
    THashMap<TPair<uint64_t, uint64_t>, uint32_t> m_Placements; // (address, type) -> entry
    TArray<uint32_t> m_aPointerFixups;
    TArray<uint64_t> m_aTypeIDFixups;
    THashMap<ZString, uint64_t> m_StringPool; // characters -> offset of their run
    // Where the elements of array storage were placed: (first element, element type) -> start
    // and count.
    struct SArrayStorage {
        uint64_t m_nStart;
        uint32_t m_nCount;
    };
    THashMap<TPair<uint64_t, uint64_t>, SArrayStorage> m_ArrayStorage;
    TArray<ZString> m_aTypeNames;
    uint8_t m_nLargestAlignment;
    uint32_t m_nHostByteOrder;
    uint32_t m_nTargetByteOrder;
    bool m_bTooLarge;
};
