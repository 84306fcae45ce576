#include "runtime/entity/EntityResourceInstall.h"

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZAspectEntityBlueprintInstaller.h"
#include "runtime/entity/ZAspectEntityTypeInstaller.h"
#include "runtime/entity/ZCppEntityBlueprintInstaller.h"
#include "runtime/entity/ZCppEntityTypeInstaller.h"
#include "runtime/entity/ZEntityResourceInstaller.h"
#include "runtime/entity/ZExtendedCppEntityBlueprintInstaller.h"
#include "runtime/entity/ZExtendedCppEntityTypeInstaller.h"
#include "runtime/entity/ZTemplateBlueprintInstaller.h"
#include "runtime/entity/ZTemplateInstaller.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZRuntimeResourceIDCustomDeserializer.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/Bin1Format.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

namespace {

// The four letters of a resource type, for messages.
const char* TypeText(uint32_t type, char (&text)[5]) {
    for (int i = 0; i < 4; ++i) {
        const char c = char(type >> (24 - 8 * i));
        text[i] = c >= 0x20 && c < 0x7F ? c : '?';
    }
    text[4] = '\0';
    return text;
}

struct SInPlaceContext {
    TypeID m_pRootType;
    EntityResourceBuilder m_pBuild;
    void* m_pContext;
    const char* m_pKind;
};

void* BuildFromBodyInPlace(const ZResourceReader& reader, const ZRuntimeResourceID& own, void* context) {
    const SInPlaceContext& in = *static_cast<const SInPlaceContext*>(context);
    uint8_t* data = reader.GetMutableData();
    const uint32_t size = reader.GetDataSize();
    if (data == nullptr || size == 0) {
        platform::DebugOutputF("%s resource %s: no body\n", in.m_pKind, own.ToString().CStr());
        return nullptr;
    }
    ZMemoryInputStream stream(data, data + size);
    ZBinaryDeserializer deserializer;
    ZTypeIDCustomDeserializer types;
    ZRuntimeResourceIDCustomDeserializer ids(&reader);
    ZRuntimeResourceIDAndResourcePtrCustomDeserializer pointers(&reader);
    void* record = nullptr;
    if (deserializer.SetStream(&stream)) {
        deserializer.AddCustomDeserializer(&types);
        deserializer.AddCustomDeserializer(&ids);
        deserializer.AddCustomDeserializer(&pointers);
        record = deserializer.ReadInPlace(in.m_pRootType);
    }
    if (record == nullptr) {
        platform::DebugOutputF("%s resource %s: the body does not read: %s\n", in.m_pKind, own.ToString().CStr(),
                               deserializer.GetErrorText().CStr());
        return nullptr;
    }
    return in.m_pBuild(record, reader, own, in.m_pContext);
}

} // namespace

bool IsEntityBlueprintResourceType(uint32_t type) {
    return type == kCppEntityBlueprintResource || type == kExtendedEntityBlueprintResource ||
           type == kAspectEntityBlueprintResource || type == kTemplateEntityBlueprintResource;
}

bool IsEntityTypeResourceType(uint32_t type) {
    return type == kCppEntityTypeResource || type == kExtendedEntityTypeResource ||
           type == kAspectEntityTypeResource || type == kTemplateEntityTypeResource;
}

bool InstallEntityResource(SResourcePending& pending, EntityResourceObjectBuilder build, void* context,
                           const char* kind) {
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    if (table == nullptr || !table->IsValidIndex(index)) return true;
    const ZRuntimeResourceID own = table->GetEntry(index).m_ID;
    void* object = nullptr;
    if (pending.m_pReader == nullptr) {
        platform::DebugOutputF("%s resource %s: no reader\n", kind, own.ToString().CStr());
    } else {
        object = build(*pending.m_pReader, own, context);
    }
    table->SetInstalledObject(index, object);
    table->SetState(index, object != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    return true;
}

bool InstallEntityResourceInPlace(SResourcePending& pending, TypeID rootType, EntityResourceBuilder build,
                                  void* context, const char* kind) {
    SInPlaceContext in{rootType, build, context, kind};
    return InstallEntityResource(pending, &BuildFromBodyInPlace, &in, kind);
}

void* ReadEntityResourceRecordBlock(const ZResourceReader& reader, TypeID rootType, const ZRuntimeResourceID& own,
                                    const char* kind, TArray<ZResourcePtr>* pointers) {
    const uint8_t* data = reader.GetData();
    const uint32_t size = reader.GetDataSize();
    if (data == nullptr || size == 0) {
        platform::DebugOutputF("%s resource %s: no body\n", kind, own.ToString().CStr());
        return nullptr;
    }
    ZMemoryInputStream stream(data, data + size);
    ZBinaryDeserializer deserializer;
    void* block = nullptr;
    if (deserializer.SetStream(&stream)) {
        ZTypeIDCustomDeserializer types;
        ZRuntimeResourceIDCustomDeserializer ids(&reader);
        ZRuntimeResourceIDAndResourcePtrCustomDeserializer resourcePointers(&reader);
        deserializer.AddCustomDeserializer(&types);
        deserializer.AddCustomDeserializer(&ids);
        deserializer.AddCustomDeserializer(&resourcePointers);
        const uint32_t alignment = deserializer.GetAlignment() < 16 ? 16 : deserializer.GetAlignment();
        const uint32_t dataSize = deserializer.GetDataSize();
        block = MemAllocAligned(dataSize != 0 ? dataSize : 1, alignment);
        if (block != nullptr && !deserializer.ReadFromStream(block, rootType)) {
            MemFree(block);
            block = nullptr;
        } else if (block != nullptr && pointers != nullptr) {
            for (ZResourcePtr& pointer : resourcePointers.GetResourcePtrs()) pointers->PushBack(std::move(pointer));
        }
    }
    if (block == nullptr) {
        platform::DebugOutputF("%s resource %s: the body does not read: %s\n", kind, own.ToString().CStr(),
                               deserializer.GetErrorText().CStr());
    }
    return block;
}

bool ReadEntityResourcePositions(const ZResourceReader& reader, const ZRuntimeResourceID& own, const char* kind,
                                 TArray<uint32_t>& positions) {
    const uint32_t size = reader.GetDataSize();
    const uint8_t* data = reader.GetData();
    if (size % 4 != 0 || (size != 0 && data == nullptr)) {
        platform::DebugOutputF("%s resource %s: a body of %u bytes is no list of 32-bit positions\n", kind,
                               own.ToString().CStr(), size);
        return false;
    }
    positions.Reset();
    positions.Reserve(size / 4, true);
    for (uint32_t offset = 0; offset < size; offset += 4) positions.PushBack(bin1::LoadU32(data + offset));
    return true;
}

ZResourcePtr GetInstalledEntityReference(const ZResourceReader& reader, int64_t position,
                                         std::initializer_list<uint32_t> types, const ZRuntimeResourceID& own,
                                         const char* kind, const char* role) {
    if (position < 0 || uint64_t(position) >= reader.GetNumReferences()) {
        platform::DebugOutputF("%s resource %s: the %s position %lld names no reference of the resource (it has %u)\n", kind,
                               own.ToString().CStr(), role, (long long)position, reader.GetNumReferences());
        return ZResourcePtr();
    }
    ZResourcePtr pointer = reader.GetReference(uint32_t(position));
    if (pointer.IsNull()) {
        platform::DebugOutputF("%s resource %s: the %s (reference %lld) names no resource\n", kind, own.ToString().CStr(),
                               role, (long long)position);
        return ZResourcePtr();
    }
    if (pointer.GetState() != RESOURCE_STATE_VALID || pointer.GetRawPointer() == nullptr) {
        platform::DebugOutputF("%s resource %s: the %s %s is not installed\n", kind, own.ToString().CStr(), role,
                               pointer.GetRuntimeResourceID().ToString().CStr());
        return ZResourcePtr();
    }
    const uint32_t type = pointer.GetResourceType();
    for (const uint32_t allowed : types) {
        if (allowed == type) return pointer;
    }
    char text[5];
    platform::DebugOutputF("%s resource %s: the %s %s is a %s resource\n", kind, own.ToString().CStr(), role,
                           pointer.GetRuntimeResourceID().ToString().CStr(), TypeText(type, text));
    return ZResourcePtr();
}

// ---- the module's installers ------------------------------------------------------------------

namespace {

ZCppEntityTypeInstaller g_CppEntityTypeInstaller;
ZCppEntityBlueprintInstaller g_CppEntityBlueprintInstaller;
ZExtendedCppEntityTypeInstaller g_ExtendedCppEntityTypeInstaller;
ZExtendedCppEntityBlueprintInstaller g_ExtendedCppEntityBlueprintInstaller;
ZAspectEntityTypeInstaller g_AspectEntityTypeInstaller;
ZAspectEntityBlueprintInstaller g_AspectEntityBlueprintInstaller;
ZTemplateInstaller g_TemplateInstaller;
ZTemplateBlueprintInstaller g_TemplateBlueprintInstaller;
ZEntityResourceInstaller g_EntityResourceInstaller;

struct SInstallerRow {
    uint32_t m_nType;
    IResourceInstaller* m_pInstaller;
};

// In the module's order of registration.
const SInstallerRow g_aInstallers[] = {
    {kCppEntityTypeResource, &g_CppEntityTypeInstaller},
    {kCppEntityBlueprintResource, &g_CppEntityBlueprintInstaller},
    {kExtendedEntityTypeResource, &g_ExtendedCppEntityTypeInstaller},
    {kExtendedEntityBlueprintResource, &g_ExtendedCppEntityBlueprintInstaller},
    {kAspectEntityTypeResource, &g_AspectEntityTypeInstaller},
    {kAspectEntityBlueprintResource, &g_AspectEntityBlueprintInstaller},
    {kTemplateEntityTypeResource, &g_TemplateInstaller},
    {kTemplateEntityBlueprintResource, &g_TemplateBlueprintInstaller},
    {kEntityResourceResource, &g_EntityResourceInstaller},
};

} // namespace

void RegisterEntityResourceInstallers(ZResourceManager* manager) {
    g_CppEntityTypeInstaller.Register(kCppEntityTypeResource, manager);
    g_CppEntityBlueprintInstaller.Register(kCppEntityBlueprintResource, manager);
    g_ExtendedCppEntityTypeInstaller.Register(kExtendedEntityTypeResource, manager);
    g_ExtendedCppEntityBlueprintInstaller.Register(kExtendedEntityBlueprintResource, manager);
    g_AspectEntityTypeInstaller.Register(kAspectEntityTypeResource, manager);
    g_AspectEntityBlueprintInstaller.Register(kAspectEntityBlueprintResource, manager);
    g_TemplateInstaller.Register(kTemplateEntityTypeResource, manager);
    g_TemplateBlueprintInstaller.Register(kTemplateEntityBlueprintResource, manager);
    g_EntityResourceInstaller.Register(kEntityResourceResource, manager);
}

void UnregisterEntityResourceInstallers() {
    g_EntityResourceInstaller.Unregister();
    g_TemplateBlueprintInstaller.Unregister();
    g_TemplateInstaller.Unregister();
    g_AspectEntityBlueprintInstaller.Unregister();
    g_AspectEntityTypeInstaller.Unregister();
    g_ExtendedCppEntityBlueprintInstaller.Unregister();
    g_ExtendedCppEntityTypeInstaller.Unregister();
    g_CppEntityBlueprintInstaller.Unregister();
    g_CppEntityTypeInstaller.Unregister();
}

IResourceInstaller* GetEntityResourceInstaller(uint32_t type) {
    for (const SInstallerRow& row : g_aInstallers) {
        if (row.m_nType == type) return row.m_pInstaller;
    }
    return nullptr;
}
