#pragma once
// ZBinaryDeserializer: the BIN1 reader ("System.Serializer.BinaryDeserializer").
//
// It loads an image whose data block is the root value itself: either into a buffer of the
// caller (ReadFromStream), or in place in the memory of a memory input stream or of a caller's
// block (ReadInPlace). It relocates the pointer-fixup segment's slots itself and offers every
// segment to its handlers (ICustomDeserializer), in the order of the image; add a
// ZTypeIDCustomDeserializer for the type ids.
//
// Images come from packages and from the network, so nothing in them is trusted: the header
// (signature, byte order, data size against the stream), every segment's size, every slot
// offset and every relocated offset are checked against the image, and a read that finds a
// fault fails with a clear error (GetErrorText) instead of touching memory outside the image.
// A slot listed twice, or a slot that is not on an 8-byte boundary, is a fault.
//
// Checked reads: given the root value's type, the reader also walks the loaded value by its
// type description once the segments are applied. It checks that every string, array and
// variant points inside the data block with room for what it claims (strings end with their zero
// byte, arrays hold a whole number of aligned elements, variants name a type the image names and
// point at a value of that type), that no two values share bytes (equal strings may share
// characters), that booleans are 0 or 1 and that values of types the format does not carry are
// zero. It marks every array as not owning its elements (TArray's not-owned capacity bit) and
// every string as borrowed, so that neither is ever freed or resized as heap memory. Data from
// outside the program should be read this way; an unchecked read trusts the image's layout
// beyond the slots its segments name. An unchecked read marks the arrays as not owned too, found
// by their pointer-fixup slots (see Bin1Format.h), and fails when those slots form no whole
// arrays.
//
// A variant read from an image holds a value inside the image: it must not be cleared or
// assigned a value of another type (that would free image memory).
//
// Calling order: SetStream, AddCustomDeserializer, then either allocate GetDataSize() bytes
// aligned to GetAlignment() and ReadFromStream, or ReadInPlace. One read per object.
#include <atomic>
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"
#include "system/io/IInputStream.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/ICustomDeserializer.h"

class ZTypeInfo;

class ZBinaryDeserializer final : public IComponentInterface {
public:
    ZBinaryDeserializer();
    ~ZBinaryDeserializer() override;
    ZBinaryDeserializer(const ZBinaryDeserializer&) = delete;
    ZBinaryDeserializer& operator=(const ZBinaryDeserializer&) = delete;

    // IComponentInterface: reference counted (count 1 at creation).
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;
    int32_t Release() override;
    // Knows ZBinaryDeserializer.
    void* QueryInterface(TypeID type) override;

    // Attaches the stream (not owned; it must outlive the read) and reads the 16-byte header
    // from its current position. True when the header is a BIN1 header of a little-endian image
    // whose data block fits in the stream; false (error in GetErrorText) otherwise. A null
    // stream detaches and answers false.
    bool SetStream(IInputStream* stream);
    // The data block's size from the header; 0 without a valid header.
    uint32_t GetDataSize() const;
    // The alignment the data block needs (a power of two, at least 1); 1 without a valid header.
    uint32_t GetAlignment() const;

    // Appends a handler; the caller keeps it alive until the read is over.
    void AddCustomDeserializer(ICustomDeserializer* handler);

    // Reads the data block into data (the caller's buffer of at least GetDataSize() bytes,
    // aligned to GetAlignment()) and applies the segments that follow it in the stream. With a
    // root type, also checks and marks the loaded value (see the top). False, with the reason in
    // GetErrorText, on any fault; data may then hold part of the image.
    bool ReadFromStream(void* data, TypeID rootType = nullptr);

    // Relocates the image that starts at the first byte of the attached memory input stream
    // (whatever its read position) and answers its data block, which stays in the stream's
    // memory. Null, with the reason in GetErrorText, on any fault (a stream that offers no
    // memory among them).
    void* ReadInPlace(TypeID rootType = nullptr);
    // The same for an image in a caller's block of size bytes; the data block starts 16 bytes
    // in, so the block must be aligned to GetAlignment() of its header (16 serves every image
    // the writer makes of the core types).
    void* ReadInPlace(void* image, uint64_t size, TypeID rootType = nullptr);

    // Why the last operation failed; empty after a success.
    const ZString& GetErrorText() const { return m_sError; }

    static TypeID StaticTypeID() { return TypeOf<ZBinaryDeserializer>(); }

private:
    bool ReadHeader(const uint8_t* bytes, uint64_t available, bin1::SHeader& header);
    // Offers a segment to the handlers and applies the pointer fixups.
    bool ProcessSegment(uint32_t id, const uint8_t* payload, uint32_t size, uint8_t* data, uint32_t dataSize);
    bool ApplyPointerFixups(const uint8_t* payload, uint32_t size, uint8_t* data, uint32_t dataSize);
    bool CheckRoot(uint8_t* data, uint32_t dataSize, TypeID rootType);
    // Unchecked reads: marks the capacity word of every array, found by its relocated slots (see
    // Bin1Format.h), as not owned; false when the slots form no whole arrays.
    bool MarkArraysNotOwned(uint8_t* data, uint32_t dataSize);
    // Checks the loaded value (with a root type) or marks its arrays (without).
    bool FinishRead(uint8_t* data, uint32_t dataSize, TypeID rootType);
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void EndRead();

    std::atomic<int32_t> m_nRefCount;
    IInputStream* m_pStream;
    TArray<uint8_t> m_aBuffer; // the header after SetStream, then each segment's payload
    TArray<ICustomDeserializer*> m_aHandlers;
    ZString m_sError;
    // Slots relocated in this read, one bit per 8-byte slot of the data block.
    TArray<uint64_t> m_aRelocated;
    // With a root type: the types the image's type-id segments name, sorted.
    TArray<TypeID> m_aImageTypes;
    bool m_bCollectTypes;
};
