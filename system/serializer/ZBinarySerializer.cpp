#include "system/serializer/ZBinarySerializer.h"

#include <algorithm>
#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/module/DebugPrintf.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariant.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/Bin1Types.h"
#include "system/serializer/SerializerSupport.h"

using bin1::EValueKind;
using serializer::InfoOf;

namespace {

// The largest data block an image can describe (32-bit size and offsets).
constexpr uint64_t kMaxDataSize = 0xFFFFFFFFull;

void ReverseBytes(uint8_t* bytes, uint64_t length) { std::reverse(bytes, bytes + length); }

uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }

} // namespace

ZBinarySerializer::ZBinarySerializer(const SComponentArguments& arguments) : ZBinarySerializer(nullptr, 1) {
    if (arguments.m_nCount > 0 && arguments.m_pValues != nullptr) {
        IOutputStream* stream = serializer::InterfaceOfArgument<IOutputStream>(arguments, 0);
        if (stream == nullptr) DebugPrintf("BinarySerializer: the first argument is not an output stream\n");
        SetTarget(stream);
        m_nTargetByteOrder = serializer::IntegerOfArgument(arguments, 1, 1) != 0 ? 1 : 0;
    }
}

ZBinarySerializer::ZBinarySerializer(IOutputStream* stream, uint32_t byteOrder)
    : m_pStream(nullptr),
      m_nCursor(0),
      m_nLargestAlignment(0),
      m_nHostByteOrder(1),
      m_nTargetByteOrder(byteOrder != 0 ? 1 : 0),
      m_bTooLarge(false) {
    SetTarget(stream);
}

ZBinarySerializer::~ZBinarySerializer() {
    if (m_pStream != nullptr) m_pStream->Release();
}

bool ZBinarySerializer::SetTarget(IComponentInterface* target) {
    IOutputStream* stream = nullptr;
    if (target != nullptr) {
        stream = static_cast<IOutputStream*>(target->QueryInterface(IOutputStream::StaticTypeID()));
        if (stream == nullptr) return false;
    }
    if (stream != nullptr) stream->AddRef();
    if (m_pStream != nullptr) m_pStream->Release();
    m_pStream = stream;
    return true;
}

// ---- layout --------------------------------------------------------------------------------

uint32_t ZBinarySerializer::GetEntry(const void* object, const ZTypeInfo* type) {
    const TPair<uint64_t, uint64_t> key{reinterpret_cast<uint64_t>(object), reinterpret_cast<uint64_t>(type)};
    if (const uint32_t* found = m_Placements.FindValue(key)) return *found;
    const uint32_t index = m_aEntries.Size();
    m_aEntries.PushBack(SSerializerEntry{object, type, kUnplaced, kNotLaidOut});
    m_Placements.Insert(key, index);
    return index;
}

uint64_t ZBinarySerializer::Allocate(uint64_t count, const ZTypeInfo* type, uint64_t gap) {
    const uint64_t a = bin1::AlignmentOf(type);
    uint64_t result = bin1::RoundUp(m_nCursor, a);
    if (result - m_nCursor < gap) result = bin1::RoundUp(m_nCursor + gap, a);
    const uint64_t bytes = count * type->m_nSize;
    m_nCursor = result + (bytes != 0 ? bytes : 1);
    if (m_nCursor > kMaxDataSize || count > kMaxDataSize) m_bTooLarge = true;
    return result;
}

void ZBinarySerializer::WriteBytes(uint64_t offset, const void* source, uint64_t length, bool scalar) {
    if (m_bTooLarge || length == 0) return;
    const uint64_t needed = offset + length;
    if (needed > kMaxDataSize) {
        m_bTooLarge = true;
        return;
    }
    if (needed > m_aData.Size()) {
        uint64_t size = std::max<uint64_t>({2ull * m_aData.Size(), m_nCursor, needed});
        if (size > kMaxDataSize) size = kMaxDataSize;
        m_aData.Resize(uint32_t(size));
    }
    uint8_t* target = m_aData.Data() + offset;
    std::memcpy(target, source, length);
    if (scalar && m_nTargetByteOrder != m_nHostByteOrder) ReverseBytes(target, length);
}

uint64_t ZBinarySerializer::GetTypeIndex(TypeID type) {
    const ZTypeInfo* info = InfoOf(type);
    // A type the registry cannot name is written as void: the reader cannot resolve it anyway.
    if (info == nullptr) info = InfoOf(TypeOf<void>());
    const char* fullName = const_cast<ZTypeInfo*>(info)->GetFullName();
    const uint32_t length = uint32_t(std::strlen(fullName));
    for (uint32_t i = 0; i < m_aTypeNames.Size(); ++i) {
        const ZString& name = m_aTypeNames[i];
        if (name.Length() == length && std::memcmp(name.CStr(), fullName, length) == 0) return i;
    }
    m_aTypeNames.PushBack(ZString::FromBytes(fullName, length));
    return m_aTypeNames.Size() - 1;
}

void ZBinarySerializer::LayOut(uint32_t index) {
    if (m_bTooLarge) return;
    SSerializerEntry& entry = m_aEntries[index];
    // A value under way is an enclosing value reached again through a variant: its place is
    // known, and laying it out again would never end. A value laid out needs nothing more.
    if (entry.m_nState != kNotLaidOut) return;
    if (entry.m_nOffset == kUnplaced) entry.m_nOffset = Allocate(1, entry.m_pType, 0);
    entry.m_nState = kLayingOut;
    // The entry array grows below: keep copies, not references.
    const void* object = entry.m_pObject;
    const ZTypeInfo* type = entry.m_pType;
    const uint64_t offset = entry.m_nOffset;
    LayOutValue(static_cast<const uint8_t*>(object), type, offset);
    m_aEntries[index].m_nState = kLaidOut;
}

void ZBinarySerializer::LayOutValue(const uint8_t* v, const ZTypeInfo* type, uint64_t offset) {
    if (m_bTooLarge) return;
    const uint8_t alignment = uint8_t(type->m_nAlignment & 0xFF);
    if (alignment > m_nLargestAlignment) m_nLargestAlignment = alignment;

    // The parts of a value (bases, members, elements) lie inside it or in storage only it
    // reaches: they are laid out in place, without an entry of their own.
    auto layOutPart = [&](const void* part, const ZTypeInfo* partType, uint64_t partOffset) {
        LayOutValue(static_cast<const uint8_t*>(part), partType, partOffset);
    };

    switch (bin1::KindOf(type)) {
    case EValueKind::Variant: {
        const ZVariant& variant = *reinterpret_cast<const ZVariant*>(v);
        const ZTypeInfo* held = InfoOf(variant.m_pTypeID);
        const bool hasValue = held != nullptr && variant.m_pData != nullptr && held->m_pTypeID != TypeOf<void>();
        const uint64_t typeIndex = GetTypeIndex(hasValue ? variant.m_pTypeID : TypeOf<void>());
        WriteBytes(offset, &typeIndex, 8);
        m_aTypeIDFixups.PushBack(offset);
        uint64_t valueOffset = bin1::kNullOffset;
        if (hasValue) {
            const uint32_t value = GetEntry(variant.m_pData, held);
            LayOut(value);
            valueOffset = m_aEntries[value].m_nOffset;
        }
        WriteBytes(offset + 8, &valueOffset, 8);
        m_aPointerFixups.PushBack(uint32_t(offset + 8));
        break;
    }
    case EValueKind::String: {
        const ZString& text = *reinterpret_cast<const ZString*>(v);
        const uint32_t n = text.Length();
        uint64_t characters;
        if (const uint64_t* pooled = m_StringPool.FindValue(text)) {
            characters = *pooled;
        } else {
            characters = Allocate(uint64_t(n) + 1, InfoOf(TypeOf<char>()), 4);
            const uint32_t count = n + 1;
            WriteBytes(characters - 4, &count, 4);
            WriteBytes(characters, text.CStr(), uint64_t(n) + 1, false);
            m_StringPool.Insert(text, characters);
        }
        const uint32_t lengthWord = n | bin1::kBorrowedStringBit;
        const uint32_t zero = 0;
        WriteBytes(offset, &lengthWord, 4);
        WriteBytes(offset + 4, &zero, 4);
        WriteBytes(offset + 8, &characters, 8);
        m_aPointerFixups.PushBack(uint32_t(offset + 8));
        break;
    }
    case EValueKind::TypeIdentity: {
        TypeID value;
        std::memcpy(&value, v, sizeof value);
        const uint64_t typeIndex = GetTypeIndex(value != nullptr ? value : TypeOf<void>());
        WriteBytes(offset, &typeIndex, 8);
        m_aTypeIDFixups.PushBack(offset);
        break;
    }
    case EValueKind::Class: {
        const ZClassTypeInfo* info = type->AsClass();
        for (uint32_t i = 0; i < info->m_nBaseCount; ++i) {
            const STypeBase& base = info->m_pBases[i];
            if (const ZTypeInfo* baseType = InfoOf(base.m_pType))
                layOutPart(v + base.m_nOffset, baseType, offset + uint64_t(base.m_nOffset));
        }
        for (uint32_t i = 0; i < info->m_nMemberCount; ++i) {
            const STypeMember& member = info->m_pMembers[i];
            if (const ZTypeInfo* memberType = InfoOf(member.m_pType))
                layOutPart(v + member.m_nOffset, memberType, offset + uint64_t(member.m_nOffset));
        }
        break;
    }
    case EValueKind::FixedArray: {
        const ZTypeInfo* element = InfoOf(type->AsArray()->m_pElementType);
        if (element == nullptr || element->m_nSize == 0) break;
        const uint32_t size = element->m_nSize;
        const uint32_t n = type->m_nSize / size;
        for (uint32_t i = 0; i < n; ++i) layOutPart(v + uint64_t(i) * size, element, offset + uint64_t(i) * size);
        break;
    }
    case EValueKind::Scalar:
        WriteBytes(offset, v, type->m_nSize);
        break;
    case EValueKind::DynamicArray: {
        const ZArrayTypeInfo* info = type->AsArray();
        const ZTypeInfo* element = InfoOf(info->m_pElementType);
        if (element == nullptr) break; // elements of an unregistered type: nothing is written
        const uint64_t size = element->m_nSize;
        if (info->m_pContainerOperations == nullptr || info->m_pContainerOperations->m_pCount == nullptr) break;
        const uint32_t n = info->m_pContainerOperations->m_pCount(v);
        // The elements: inside the array object in inline mode (bit 62 of the capacity word),
        // else at the begin pointer.
        uint64_t capacityWord;
        std::memcpy(&capacityWord, v + 16, 8);
        const uint8_t* first;
        if ((capacityWord & 0x4000000000000000ull) != 0) {
            first = v;
        } else {
            std::memcpy(&first, v, sizeof first);
        }
        // Storage reached again (arrays sharing it, or storage that leads back to an array
        // being laid out) keeps its first placement; laying it out again could never end.
        uint64_t start;
        bool placed = false;
        if (n != 0 && size != 0) {
            const TPair<uint64_t, uint64_t> key{reinterpret_cast<uint64_t>(first), reinterpret_cast<uint64_t>(element)};
            const SArrayStorage* known = m_ArrayStorage.FindValue(key);
            if (known != nullptr && known->m_nCount == n) {
                start = known->m_nStart;
                placed = true;
            } else {
                start = Allocate(n, element, 4);
                if (known == nullptr) m_ArrayStorage.Insert(key, SArrayStorage{start, n});
            }
        } else {
            start = Allocate(n, element, 4);
        }
        // Begin, end and capacity; the capacity is the end as it stands, which the reader marks
        // as not owned when it loads the image.
        const uint64_t end = start + n * size;
        if (!placed) WriteBytes(start - 4, &n, 4);
        WriteBytes(offset, &start, 8);
        WriteBytes(offset + 8, &end, 8);
        WriteBytes(offset + 16, &end, 8);
        m_aPointerFixups.PushBack(uint32_t(offset));
        m_aPointerFixups.PushBack(uint32_t(offset + 8));
        m_aPointerFixups.PushBack(uint32_t(offset + 16));
        if (placed || size == 0) break;
        for (uint32_t i = 0; i < n && !m_bTooLarge; ++i) layOutPart(first + i * size, element, start + i * size);
        break;
    }
    case EValueKind::Other:
        break;
    }
}

// ---- emit ----------------------------------------------------------------------------------

uint32_t ZBinarySerializer::Word(uint32_t value) const {
    return m_nTargetByteOrder != m_nHostByteOrder ? ByteSwap32(value) : value;
}

bool ZBinarySerializer::Write(const void* bytes, uint64_t size) {
    if (size == 0) return true;
    const int64_t written = m_pStream->Write(bytes, int64_t(size));
    if (written != int64_t(size)) {
        m_sError = serializer::FormatText("BIN1 writer: the output stream took %lld of %llu bytes", (long long)written,
                                    (unsigned long long)size);
        return false;
    }
    return true;
}

void ZBinarySerializer::AppendTypeNameRecord(const ZString& name, TArray<uint8_t>& buffer, uint32_t& position) {
    const uint32_t length = name.Length();
    const uint32_t needed = position + length + 5;
    if (buffer.Size() < needed) buffer.Resize(std::max(needed, 2 * buffer.Size()));
    const uint32_t count = Word(length + 1);
    std::memcpy(buffer.Data() + position, &count, 4);
    std::memcpy(buffer.Data() + position + 4, name.CStr(), length);
    buffer[position + 4 + length] = 0;
    position = uint32_t(bin1::RoundUp(needed, 4));
    if (buffer.Size() < position) buffer.Resize(position); // the padding, zero
}

bool ZBinarySerializer::Emit() {
    // 1. Header.
    bin1::SHeader header{};
    std::memcpy(header.m_aSignature, bin1::kSignature, 4);
    header.m_nByteOrder = m_nTargetByteOrder == bin1::kTargetLittleEndian ? bin1::kByteOrderLittle : bin1::kByteOrderBig;
    header.m_nAlignment = m_nLargestAlignment;
    header.m_nSegmentCount = 2;
    header.SetDataSize(uint32_t(m_nCursor));
    if (!Write(&header, sizeof header)) return false;

    // 2. The data block; bytes past the last write (a trailing reserved byte) are zero.
    if (m_aData.Size() < m_nCursor) m_aData.Resize(uint32_t(m_nCursor));
    if (!Write(m_aData.Data(), m_nCursor)) return false;

    // 3. Pointer fixups.
    {
        const uint32_t n = m_aPointerFixups.Size();
        TArray<uint32_t> segment;
        segment.Resize(3 + n);
        segment[0] = Word(bin1::kPointerFixupSegment);
        segment[1] = Word(4 + 4 * n);
        segment[2] = Word(n);
        for (uint32_t i = 0; i < n; ++i) segment[3 + i] = Word(m_aPointerFixups[i]);
        if (!Write(segment.Data(), uint64_t(segment.Size()) * 4)) return false;
    }

    // 4. Type ids and type names.
    {
        const uint32_t j = m_aTypeIDFixups.Size();
        const uint32_t p = m_aTypeNames.Size();
        TArray<uint8_t> segment;
        segment.Resize(16 + 4 * j + 16 * p);
        auto put = [&](uint32_t at, uint32_t value) {
            value = Word(value);
            std::memcpy(segment.Data() + at, &value, 4);
        };
        put(0, bin1::kTypeIDSegment);
        put(8, j);
        for (uint32_t i = 0; i < j; ++i) put(12 + 4 * i, uint32_t(m_aTypeIDFixups[i]));
        put(12 + 4 * j, p);
        uint32_t position = 16 + 4 * j;
        for (uint32_t k = 0; k < p; ++k) {
            if (segment.Size() < position + 8) segment.Resize(std::max(position + 8, 2 * segment.Size()));
            put(position, k);
            put(position + 4, bin1::kTypeNameRecordMark);
            position += 8;
            AppendTypeNameRecord(m_aTypeNames[k], segment, position);
        }
        put(4, position - 8);
        if (!Write(segment.Data(), position)) return false;
    }
    return true;
}

void ZBinarySerializer::Reset() {
    m_nCursor = 0;
    m_nLargestAlignment = 0;
    m_aData.Resize(0);
    m_aEntries.Reset();
    m_Placements.Clear();
    m_StringPool.Clear();
    m_ArrayStorage.Clear();
    m_aTypeNames.Clear();
    m_aPointerFixups.Reset();
    m_aTypeIDFixups.Reset();
    m_bTooLarge = false;
}

bool ZBinarySerializer::Serialize(const ZVariantRef& value) {
    m_sError = ZString();
    if (m_pStream == nullptr) {
        m_sError = ZString::FromLiteral("BIN1 writer: no output stream");
        return false;
    }
    const ZTypeInfo* type = InfoOf(value.GetTypeID());
    if (type == nullptr || value.GetData() == nullptr) {
        m_sError = ZString::FromLiteral("BIN1 writer: the value's type is not registered");
        return false;
    }
    const uint32_t root = GetEntry(value.GetData(), type);
    m_aEntries[root].m_nOffset = 0;
    // The root's place is taken before its layout, so that nothing else lands at offset 0.
    m_nCursor = type->m_nSize != 0 ? type->m_nSize : 1;
    LayOut(root);
    bool ok;
    if (m_bTooLarge) {
        m_sError = ZString::FromLiteral("BIN1 writer: the image would reach 4 GiB");
        ok = false;
    } else {
        ok = Emit();
    }
    Reset();
    return ok;
}
