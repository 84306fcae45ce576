#include "runtime/facefx/FaceFXInstallers.h"

#include "platform/face/FaceActor.h"
#include "platform/os/DebugOutput.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"

namespace {

// Publishes what was read (or the failure) in the entry of the install. The entry is held by the
// pending record for the whole install.
void Publish(const SResourcePending& pending, void* object, const char* kind) {
    ZResourceTable* table = GetResourceTable();
    const int32_t index = pending.GetIndex();
    if (table == nullptr || !table->IsValidIndex(index)) return;
    if (object == nullptr) {
        platform::DebugOutputF("%s resource %s: the data does not read\n", kind, table->GetEntry(index).m_ID.ToString().CStr());
    }
    table->SetInstalledObject(index, object);
    table->SetState(index, object != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
}

// Whether the install's entry has been replaced by a newer one (the bytes are then not read).
bool IsReplaced(const SResourcePending& pending) {
    ZResourcePtr newest;
    return pending.m_pResource.GetNewestReplacement(newest);
}

} // namespace

ZActorInstaller::~ZActorInstaller() {
    Unregister();
    if (m_bOwnsStartUp) platform::FaceShutdown();
}

bool ZActorInstaller::Install(SResourcePending& pending) {
    const ZResourcePtr hold = pending.m_pResource; // a table reference for the install
    const ZResourceReader* reader = pending.m_pReader;
    platform::FaceActor* actor = nullptr;
    if (!IsReplaced(pending) && reader != nullptr) actor = platform::FaceLoadActor(reader->GetData(), reader->GetDataSize());
    Publish(pending, actor, "facial animation actor");
    if (actor != nullptr && (GetResourceTable() == nullptr || !GetResourceTable()->IsValidIndex(pending.GetIndex()))) {
        platform::FaceDestroyActor(actor);
    }
    return true;
}

void ZActorInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    platform::FaceDestroyActor(static_cast<platform::FaceActor*>(object));
}

bool ZAnimSetInstaller::Install(SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    platform::FaceAnimSet* set = reader != nullptr ? platform::FaceLoadAnimSet(reader->GetData(), reader->GetDataSize()) : nullptr;
    Publish(pending, set, "facial animation set");
    if (set != nullptr && (GetResourceTable() == nullptr || !GetResourceTable()->IsValidIndex(pending.GetIndex()))) {
        platform::FaceDestroyAnimSet(set);
    }
    return true;
}

void ZAnimSetInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    platform::FaceDestroyAnimSet(static_cast<platform::FaceAnimSet*>(object));
}
