#include "runtime/entity/EntityResourceInstall.h"

#include "platform/os/DebugOutput.h"
#include "runtime/entity/ZCppEntityBlueprintInstaller.h"
#include "runtime/entity/ZCppEntityTypeInstaller.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"
#include "runtime/resource/ZRuntimeResourceIDCustomDeserializer.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/serializer/ZBinaryDeserializer.h"
#include "system/serializer/ZTypeIDCustomDeserializer.h"

bool InstallEntityResourceInPlace(SResourcePending& pending, TypeID rootType, EntityResourceBuilder build,
                                  void* context, const char* kind) {
    const int32_t index = pending.GetIndex();
    ZResourceTable* table = GetResourceTable();
    if (table == nullptr || !table->IsValidIndex(index)) return true;
    const ZRuntimeResourceID own = table->GetEntry(index).m_ID;
    const ZResourceReader* reader = pending.m_pReader;

    void* object = nullptr;
    uint8_t* data = reader != nullptr ? reader->GetMutableData() : nullptr;
    const uint32_t size = reader != nullptr ? reader->GetDataSize() : 0;
    if (data == nullptr || size == 0) {
        platform::DebugOutputF("%s resource %s: no body\n", kind, own.ToString().CStr());
    } else {
        ZMemoryInputStream stream(data, data + size);
        ZBinaryDeserializer deserializer;
        ZTypeIDCustomDeserializer types;
        ZRuntimeResourceIDCustomDeserializer ids(reader);
        ZRuntimeResourceIDAndResourcePtrCustomDeserializer pointers(reader);
        void* record = nullptr;
        if (deserializer.SetStream(&stream)) {
            deserializer.AddCustomDeserializer(&types);
            deserializer.AddCustomDeserializer(&ids);
            deserializer.AddCustomDeserializer(&pointers);
            record = deserializer.ReadInPlace(rootType);
        }
        if (record == nullptr) {
            platform::DebugOutputF("%s resource %s: the body does not read: %s\n", kind, own.ToString().CStr(),
                                   deserializer.GetErrorText().CStr());
        } else {
            object = build(record, *reader, own, context);
        }
    }

    table->SetInstalledObject(index, object);
    table->SetState(index, object != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
    return true;
}

// ---- the module's installers ------------------------------------------------------------------

namespace {

ZCppEntityBlueprintInstaller g_CppEntityBlueprintInstaller;
ZCppEntityTypeInstaller g_CppEntityTypeInstaller;

} // namespace

void RegisterEntityResourceInstallers(ZResourceManager* manager) {
    g_CppEntityBlueprintInstaller.Register(ZCppEntityBlueprintInstaller::kResourceType, manager);
    g_CppEntityTypeInstaller.Register(ZCppEntityTypeInstaller::kResourceType, manager);
}

void UnregisterEntityResourceInstallers() {
    g_CppEntityTypeInstaller.Unregister();
    g_CppEntityBlueprintInstaller.Unregister();
}
