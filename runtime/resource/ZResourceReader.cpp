#include "runtime/resource/ZResourceReader.h"

#include "runtime/core/memory/MemoryManager.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

ZResourceDataBuffer* ZResourceDataBuffer::Create(void* data, uint32_t size) {
    void* block = MemAllocAligned(sizeof(ZResourceDataBuffer), 16);
    if (block == nullptr) {
        MemFreeAnyChecked(data);
        return nullptr;
    }
    ZResourceDataBuffer* buffer = ::new (block) ZResourceDataBuffer(data, size);
    buffer->AddRef();
    return buffer;
}

ZResourceDataBuffer::~ZResourceDataBuffer() {
    if (m_bOwnsData) MemFreeAnyChecked(m_pData);
}

ZResourceReader* ZResourceReader::Create(int32_t index, ZResourceDataBuffer*& buffer, uint32_t dataSize) {
    void* block = MemAllocAligned(sizeof(ZResourceReader), 16);
    if (block == nullptr) return nullptr;
    ZResourceReader* reader = ::new (block) ZResourceReader(index, buffer, dataSize);
    buffer = nullptr;
    reader->AddRef();
    return reader;
}

ZResourceReader::ZResourceReader(int32_t index, ZResourceDataBuffer* buffer, uint32_t dataSize)
    : m_nResource(index), m_pBuffer(buffer), m_nDataSize(dataSize) {
    if (index >= 0) {
        if (ZResourceTable* table = GetResourceTable()) table->GetReferences(index, m_aReferenceTargets, m_aReferenceFlags);
    }
}

ZResourceReader::~ZResourceReader() {
    if (m_pBuffer != nullptr) m_pBuffer->Release();
}

uint32_t ZResourceReader::GetResourceType() const {
    if (m_nResource < 0) return 0;
    return GetResourceTable()->GetEntry(m_nResource).m_nType;
}

int32_t ZResourceReader::GetReferenceTarget(uint32_t n) const {
    return n < m_aReferenceTargets.Size() ? m_aReferenceTargets[n] : kResourceReferenceNull;
}

ZRuntimeResourceID ZResourceReader::GetReferenceRuntimeResourceID(uint32_t n) const {
    const int32_t target = GetReferenceTarget(n);
    if (target < 0) return ZRuntimeResourceID::Invalid();
    return GetResourceTable()->GetEntry(target).m_ID;
}

uint8_t ZResourceReader::GetReferenceFlags(uint32_t n) const {
    return n < m_aReferenceFlags.Size() ? m_aReferenceFlags[n] : 0;
}

void ZResourceReader::GetReferenceRuntimeResourceIDs(TArray<ZRuntimeResourceID>& out) const {
    out.Reserve(out.Size() + m_aReferenceTargets.Size());
    for (uint32_t n = 0; n < m_aReferenceTargets.Size(); ++n) out.PushBack(GetReferenceRuntimeResourceID(n));
}

ZResourcePtr ZResourceReader::GetReferenceResourcePtr(uint32_t n) const {
    return ZResourcePtr::FromIndex(GetReferenceTarget(n));
}

void* ZResourceReader::ReadBIN1Object(TypeID rootType) const {
    const uint8_t* data = GetData();
    if (data == nullptr || m_nDataSize < bin1::kHeaderSize) return nullptr;
    ZMemoryInputStream stream(data, data + m_nDataSize);
    ZBinaryDeserializer deserializer;
    if (!deserializer.SetStream(&stream)) return nullptr;
    ZTypeIDCustomDeserializer types;
    deserializer.AddCustomDeserializer(&types);
    const uint32_t alignment = deserializer.GetAlignment() < 16 ? 16 : deserializer.GetAlignment();
    const uint32_t size = deserializer.GetDataSize();
    void* object = MemAllocAligned(size != 0 ? size : 1, alignment);
    if (object == nullptr) return nullptr;
    if (!deserializer.ReadFromStream(object, rootType)) {
        MemFree(object);
        return nullptr;
    }
    return object;
}
