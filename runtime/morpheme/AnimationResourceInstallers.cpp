// The element access of arrays of records larger than TArray's inline storage inlines the
// inline-storage relocation, a path those arrays never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "runtime/morpheme/AnimationResourceInstallers.h"

#include <new>

#include "platform/anim/AnimNetworkDef.h"
#include "platform/anim/AnimRigDef.h"
#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/morpheme/ZAnimSetVariation.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZRuntimeResourceIDCustomDeserializer.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/morpheme/ZAMDTake.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

// Stores the object and its state in the entry (nothing without an entry; the caller then frees
// the object).
bool Publish(const SResourcePending& pending, void* object) {
    ZResourceTable* table = GetResourceTable();
    const int32_t index = pending.GetIndex();
    if (table == nullptr || !table->IsValidIndex(index)) return false;
    table->SetInstalledObject(index, object);
    table->SetState(index, object != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    return true;
}

void Fail(const SResourcePending& pending) { Publish(pending, nullptr); }

template <typename T>
T* NewRecord() {
    return new (MemAllocAligned(sizeof(T), 16)) T();
}
template <typename T>
void DeleteRecord(T* record) {
    record->~T();
    MemFreeAny(record);
}

// Builds a record with its Construct; publishes it or fails the resource.
template <typename T>
bool InstallRecord(SResourcePending& pending) {
    T* record = NewRecord<T>();
    if (!record->Construct(pending)) {
        DeleteRecord(record);
        Fail(pending);
        return true;
    }
    if (!Publish(pending, record)) {
        record->Destroy();
        DeleteRecord(record);
    }
    return true;
}

// The ATMD block: the list of resource pointers the data holds lies directly before the take,
// and the block's own address before the list.
constexpr size_t kListBytes = sizeof(TArray<ZResourcePtr>);

size_t TakeOffset(size_t alignment) { return (kListBytes + sizeof(void*) + alignment - 1) & ~(alignment - 1); }

} // namespace

// ---- MRTN, MJBA, MRTR -------------------------------------------------------------------------

bool ZNetworkInstaller::Install(SResourcePending& pending) { return InstallRecord<SNetworkResource>(pending); }
void ZNetworkInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object == nullptr) return;
    auto* record = static_cast<SNetworkResource*>(object);
    record->Destroy();
    DeleteRecord(record);
}

bool ZAnimationInstaller::Install(SResourcePending& pending) { return InstallRecord<SAnimationResource>(pending); }
void ZAnimationInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object == nullptr) return;
    auto* record = static_cast<SAnimationResource*>(object);
    record->Destroy();
    DeleteRecord(record);
}

bool ZRigInstaller::Install(SResourcePending& pending) { return InstallRecord<SAnimationRigResource>(pending); }
void ZRigInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object == nullptr) return;
    auto* record = static_cast<SAnimationRigResource*>(object);
    record->Destroy();
    DeleteRecord(record);
}

// ---- ATMD ---------------------------------------------------------------------------------------

void* ReadAnimationMetadata(const ZResourceReader& reader) {
    const uint8_t* data = reader.GetData();
    if (data == nullptr) return nullptr;
    ZMemoryInputStream stream(data, data + reader.GetDataSize());
    ZBinaryDeserializer deserializer;
    if (!stream.IsOpen() || !deserializer.SetStream(&stream)) {
        platform::DebugOutputF("metadata resource: %s\n", deserializer.GetErrorText().CStr());
        return nullptr;
    }
    const size_t alignment = deserializer.GetAlignment() < 16 ? 16 : deserializer.GetAlignment();
    const size_t offset = TakeOffset(alignment);
    auto* block = static_cast<uint8_t*>(MemAllocAligned(offset + deserializer.GetDataSize(), alignment));
    auto* list = new (block + offset - kListBytes) TArray<ZResourcePtr>();
    *reinterpret_cast<void**>(block + offset - kListBytes - sizeof(void*)) = block;
    ZTypeIDCustomDeserializer types;
    ZRuntimeResourceIDAndResourcePtrCustomDeserializer pointers(&reader);
    deserializer.AddCustomDeserializer(&types);
    deserializer.AddCustomDeserializer(&pointers);
    if (!deserializer.ReadFromStream(block + offset, TypeOf<ZAMDTake>())) {
        platform::DebugOutputF("metadata resource: the body does not read: %s\n", deserializer.GetErrorText().CStr());
        list->~TArray();
        MemFree(block);
        return nullptr;
    }
    *list = std::move(pointers.GetResourcePtrs());
    return block + offset;
}

void FreeAnimationMetadata(void* object) {
    if (object == nullptr) return;
    auto* bytes = static_cast<uint8_t*>(object);
    auto* list = reinterpret_cast<TArray<ZResourcePtr>*>(bytes - kListBytes);
    void* block = *reinterpret_cast<void**>(bytes - kListBytes - sizeof(void*));
    list->~TArray();
    MemFree(block);
}

bool ZAMDInstaller::Install(SResourcePending& pending) {
    void* take = pending.m_pReader != nullptr ? ReadAnimationMetadata(*pending.m_pReader) : nullptr;
    if (take == nullptr) {
        Fail(pending);
        return true;
    }
    if (!Publish(pending, take)) FreeAnimationMetadata(take);
    return true;
}

void ZAMDInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) { FreeAnimationMetadata(object); }

// ---- ASVA ---------------------------------------------------------------------------------------

ZAnimSetVariation* ReadAnimSetVariation(const ZResourceReader& reader) {
    uint8_t* data = reader.GetMutableData();
    if (data == nullptr) return nullptr;
    RegisterAnimSetVariationTypes();
    ZMemoryInputStream stream(data, data + reader.GetDataSize());
    ZBinaryDeserializer deserializer;
    ZTypeIDCustomDeserializer types;
    ZRuntimeResourceIDAndResourcePtrCustomDeserializer pointers(&reader);
    const TArray<SPackedAnimSetEntry>* entries = nullptr;
    if (stream.IsOpen() && deserializer.SetStream(&stream)) {
        deserializer.AddCustomDeserializer(&types);
        deserializer.AddCustomDeserializer(&pointers);
        entries = static_cast<const TArray<SPackedAnimSetEntry>*>(deserializer.ReadInPlace(TypeOf<TArray<SPackedAnimSetEntry>>()));
    }
    if (entries == nullptr) {
        platform::DebugOutputF("anim set variation resource: the body does not read: %s\n", deserializer.GetErrorText().CStr());
        return nullptr;
    }
    // A pointer field the data's pointer segment did not resolve keeps its raw bytes: every field
    // must be null or one of the resolved pointers before it is copied (and counted),
    // and of the field's resource type (a clip, a bone mask), since the record is used as one.
    const TArray<ZResourcePtr>& resolved = pointers.GetResourcePtrs();
    const ZResourceTable* table = GetResourceTable();
    auto isResolved = [&resolved, table](const ZResourcePtr& pointer, uint32_t type) {
        if (pointer.GetIndex() < 0) return true;
        for (const ZResourcePtr& r : resolved) {
            if (r.GetIndex() == pointer.GetIndex()) return table != nullptr && table->GetEntry(r.GetIndex()).m_nType == type;
        }
        return false;
    };
    for (const SPackedAnimSetEntry& entry : *entries) {
        if (!isResolved(entry.m_pAnimation, kResourceTypeAnimation) || !isResolved(entry.m_pBoneMask, kResourceTypeBoneMask)) {
            platform::DebugOutputF("anim set variation resource: an entry names a resource its reference list does not give as a "
                                   "clip or a bone mask\n");
            return nullptr;
        }
    }
    auto* variation = NewRecord<ZAnimSetVariation>();
    variation->m_mapAnimations.Rehash(entries->Size() < 4 ? 4 : entries->Size());
    for (const SPackedAnimSetEntry& entry : *entries) {
        variation->m_mapAnimations[entry.m_sName] = static_cast<const ZResourcePtr&>(entry.m_pAnimation);
        if (!entry.m_pBoneMask.IsNull()) variation->m_mapBoneMasks[entry.m_sName] = static_cast<const ZResourcePtr&>(entry.m_pBoneMask);
    }
    return variation;
}

void FreeAnimSetVariation(ZAnimSetVariation* variation) {
    if (variation != nullptr) DeleteRecord(variation);
}

bool ZAnimSetVariationInstaller::Install(SResourcePending& pending) {
    ZAnimSetVariation* variation = pending.m_pReader != nullptr ? ReadAnimSetVariation(*pending.m_pReader) : nullptr;
    if (variation == nullptr) {
        Fail(pending);
        return true;
    }
    if (!Publish(pending, variation)) FreeAnimSetVariation(variation);
    return true;
}

void ZAnimSetVariationInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) DeleteRecord(static_cast<ZAnimSetVariation*>(object));
}

// ---- BMSK, SLMX -------------------------------------------------------------------------------

bool ZBoneMaskInstaller::Install(SResourcePending& pending) {
    RegisterAnimSetVariationTypes();
    auto* mask = NewRecord<ZBoneMaskResource>();
    if (!mask->Construct(pending)) {
        // A mask that does not read stays failed.
        platform::DebugOutputF("bone mask resource: the body does not read\n");
        DeleteRecord(mask);
        Fail(pending);
        return true;
    }
    if (!Publish(pending, mask)) DeleteRecord(mask);
    return true;
}

void ZBoneMaskInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) DeleteRecord(static_cast<ZBoneMaskResource*>(object));
}

bool ZSelectMatrixInstaller::Install(SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    auto* matrix = NewRecord<ZSelectMatrixResource>();
    if (reader == nullptr || !matrix->Read(reader->GetData(), reader->GetDataSize())) {
        platform::DebugOutputF("select matrix resource: the data is shorter than its count says\n");
        DeleteRecord(matrix);
        Fail(pending);
        return true;
    }
    if (!Publish(pending, matrix)) DeleteRecord(matrix);
    return true;
}

void ZSelectMatrixInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    if (object != nullptr) DeleteRecord(static_cast<ZSelectMatrixResource*>(object));
}

// ---- the set ----------------------------------------------------------------------------------

ZAnimationInstallers::ZAnimationInstallers() {
    RegisterAnimSetVariationTypes();
    m_Network.Register(kResourceTypeNetwork);
    m_Animation.Register(kResourceTypeAnimation);
    m_Rig.Register(kResourceTypeRig);
    m_Metadata.Register(kResourceTypeMetadata);
    m_Variation.Register(kResourceTypeVariation);
    m_BoneMask.Register(kResourceTypeBoneMask);
    m_SelectMatrix.Register(kResourceTypeSelectMatrix);
}

ZAnimationInstallers::~ZAnimationInstallers() = default;

bool ReadNetworkDefinitionBytes(uint8_t* data, size_t size) {
    platform::AnimNetworkDef* def = platform::AnimLocateNetworkDef(data, size);
    if (def == nullptr) return false;
    platform::AnimDislocateNetworkDef(def);
    return true;
}

bool ReadRigBytes(uint8_t* data, size_t size) { return platform::AnimLocateRigDef(data, size) != nullptr; }

bool ReadSelectMatrixBytes(const uint8_t* data, uint32_t size) {
    ZSelectMatrixResource matrix;
    return matrix.Read(data, size);
}
