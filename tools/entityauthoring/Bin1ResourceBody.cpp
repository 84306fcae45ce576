#include "tools/entityauthoring/Bin1ResourceBody.h"

#include <cstring>

#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TPair.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/core/reflection/ZTypeInfo.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/EntityTypeFlags.h"
#include "runtime/resource/ZResourcePtr.h"
#include "system/io/ZMemoryOutputStream.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/Bin1Types.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZBinarySerializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

constexpr uint32_t kNoReference = 0xFFFFFFFFu;

struct SFoundField {
    uint32_t m_nOffset; // in the data block
    bool m_bPointer;    // a resource pointer (else a runtime id)
    ZRuntimeResourceID m_ID;
    bool m_bEmpty;      // the invalid id, the empty pointer
};

// Walks a value and the same value as read back from its image side by side: the original gives
// the ids, the read-back copy the fields' places in the data block.
class ZFieldFinder {
public:
    ZFieldFinder(const uint8_t* block, uint64_t size) : m_pBlock(block), m_nSize(size) {}

    void Walk(const uint8_t* original, const uint8_t* loaded, const ZTypeInfo* type) {
        if (original == nullptr || loaded == nullptr || type == nullptr) return;
        const TypeID id = type->m_pTypeID;
        if (id == TypeOf<ZRuntimeResourceID>()) {
            const auto& value = *reinterpret_cast<const ZRuntimeResourceID*>(original);
            Add(loaded, false, value, !value.IsValid());
            return;
        }
        if ((type->m_nFlags & TYPEINFO_RESOURCE_REFERENCE) != 0 && type->m_nSize == sizeof(ZResourcePtr)) {
            const auto& pointer = *reinterpret_cast<const ZResourcePtr*>(original);
            Add(loaded, true, pointer.GetRuntimeResourceID(), pointer.IsNull());
            return;
        }
        switch (bin1::KindOf(type)) {
        case bin1::EValueKind::Class: {
            const ZClassTypeInfo* info = type->AsClass();
            for (uint32_t i = 0; i < info->m_nBaseCount; ++i) {
                const ZTypeInfo* base = GetTypeInfo(UnqualifiedType(info->m_pBases[i].m_pType));
                if (base != nullptr && base->IsClass()) {
                    Walk(original + info->m_pBases[i].m_nOffset, loaded + info->m_pBases[i].m_nOffset, base);
                }
            }
            for (uint32_t i = 0; i < info->m_nMemberCount; ++i) {
                const STypeMember& member = info->m_pMembers[i];
                Walk(original + member.m_nOffset, loaded + member.m_nOffset, GetTypeInfo(UnqualifiedType(member.m_pType)));
            }
            return;
        }
        case bin1::EValueKind::FixedArray: {
            const ZTypeInfo* element = GetTypeInfo(UnqualifiedType(type->AsArray()->m_pElementType));
            if (element == nullptr || element->m_nSize == 0) return;
            for (uint32_t at = 0; at + element->m_nSize <= type->m_nSize; at += element->m_nSize) {
                Walk(original + at, loaded + at, element);
            }
            return;
        }
        case bin1::EValueKind::DynamicArray: {
            const ZArrayTypeInfo* array = type->AsArray();
            const ZTypeInfo* element = GetTypeInfo(UnqualifiedType(array->m_pElementType));
            const SContainerOperations* operations = array->m_pContainerOperations;
            if (element == nullptr || element->m_nSize == 0 || operations == nullptr) return;
            // The original through its own operations (its elements may lie inside it); the copy
            // read back always holds its elements in the data block.
            void* container = const_cast<uint8_t*>(original);
            const auto* begin = static_cast<const uint8_t*>(operations->m_pBegin(container));
            const uint32_t count = operations->m_pCount(container);
            const uint8_t* loadedBegin = reinterpret_cast<const uint8_t*>(bin1::LoadU64(loaded));
            for (uint32_t k = 0; k < count; ++k) {
                Walk(begin + uint64_t(k) * element->m_nSize, loadedBegin + uint64_t(k) * element->m_nSize, element);
            }
            return;
        }
        case bin1::EValueKind::Variant: {
            const auto& variant = *reinterpret_cast<const ZVariant*>(original);
            const uint8_t* held = reinterpret_cast<const uint8_t*>(bin1::LoadU64(loaded + 8));
            const ZTypeInfo* heldType = GetTypeInfo(UnqualifiedType(variant.GetTypeID()));
            if (held == nullptr || heldType == nullptr) return;
            // A value reached again through a variant lies once in the image.
            const TPair<uint64_t, uint64_t> key{reinterpret_cast<uint64_t>(held), reinterpret_cast<uint64_t>(heldType)};
            if (m_Visited.Contains(key)) return;
            m_Visited.Insert(key, 1);
            Walk(static_cast<const uint8_t*>(variant.GetData()), held, heldType);
            return;
        }
        default: return;
        }
    }

    TArray<SFoundField>& Fields() { return m_aFields; }

private:
    void Add(const uint8_t* loaded, bool pointer, const ZRuntimeResourceID& id, bool empty) {
        if (loaded < m_pBlock || uint64_t(loaded - m_pBlock) + 8 > m_nSize) return;
        const uint32_t offset = uint32_t(loaded - m_pBlock);
        for (const SFoundField& field : m_aFields) {
            if (field.m_nOffset == offset) return;
        }
        m_aFields.PushBack({offset, pointer, id, empty});
    }

    const uint8_t* m_pBlock;
    uint64_t m_nSize;
    TArray<SFoundField> m_aFields;
    THashMap<TPair<uint64_t, uint64_t>, uint8_t> m_Visited;
};

void AppendU32(TArray<uint8_t>& out, uint32_t value) {
    uint8_t bytes[4];
    bin1::StoreU32(bytes, value);
    for (uint8_t byte : bytes) out.PushBack(byte);
}

void AppendSegment(TArray<uint8_t>& image, uint32_t id, const TArray<uint32_t>& offsets) {
    AppendU32(image, id);
    AppendU32(image, 4 + 4 * offsets.Size());
    AppendU32(image, offsets.Size());
    for (const uint32_t offset : offsets) AppendU32(image, offset);
    ++image[6]; // the header's segment count
}

} // namespace

uint32_t FindOrAddReference(TArray<SAuthoredReference>& references, const ZRuntimeResourceID& id, uint8_t flags) {
    for (uint32_t i = 0; i < references.Size(); ++i) {
        if (references[i].m_ID == id) return i;
    }
    references.PushBack({id, flags});
    return references.Size() - 1;
}

bool WriteBin1ResourceBody(const ZVariantRef& value, TArray<SAuthoredReference>& references, uint8_t newFlags,
                           TArray<uint8_t>& out, ZString& error) {
    out.Reset();
    {
        ZMemoryOutputStream stream(&out);
        ZBinarySerializer serializer(&stream);
        if (!serializer.Serialize(value)) {
            error = serializer.GetErrorText();
            return false;
        }
    }
    // Read a copy back to learn where each field lies in the data block.
    const uint64_t size = out.Size();
    void* copy = MemAllocAligned(size != 0 ? size : 1, 64);
    std::memcpy(copy, out.Data(), size);
    ZBinaryDeserializer deserializer;
    ZTypeIDCustomDeserializer types;
    deserializer.AddCustomDeserializer(&types);
    const uint8_t* block = static_cast<const uint8_t*>(deserializer.ReadInPlace(copy, size, value.m_TypeID));
    if (block == nullptr) {
        error = deserializer.GetErrorText();
        MemFree(copy);
        return false;
    }
    bin1::SHeader header;
    std::memcpy(&header, out.Data(), sizeof header);
    ZFieldFinder finder(block, header.GetDataSize());
    finder.Walk(static_cast<const uint8_t*>(value.m_pData), block, GetTypeInfo(UnqualifiedType(value.m_TypeID)));
    MemFree(copy);

    TArray<uint32_t> idOffsets;
    TArray<uint32_t> pointerOffsets;
    uint8_t* data = out.Data() + bin1::kHeaderSize;
    for (const SFoundField& field : finder.Fields()) {
        const uint32_t number = field.m_bEmpty ? kNoReference : FindOrAddReference(references, field.m_ID, newFlags);
        uint8_t* slot = data + field.m_nOffset;
        if (field.m_bPointer) {
            bin1::StoreU32(slot, 0x80000000u);
            bin1::StoreU32(slot + 4, field.m_bEmpty ? 0u : ~number);
            pointerOffsets.PushBack(field.m_nOffset);
        } else {
            bin1::StoreU32(slot, 0);
            bin1::StoreU32(slot + 4, number);
            idOffsets.PushBack(field.m_nOffset);
        }
    }
    if (!idOffsets.IsEmpty()) AppendSegment(out, bin1::kResourceIDSegment, idOffsets);
    if (!pointerOffsets.IsEmpty()) AppendSegment(out, bin1::kResourceIDAndPointerSegment, pointerOffsets);
    return true;
}
