#include "runtime/localization/ZTextListInstaller.h"

#include <cstring>

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/ZResourceReader.h"
#include "runtime/resource/ZResourceTable.h"

void FinishLocalizationInstall(const SResourcePending& pending, void* object) {
    ZResourceTable* table = GetResourceTable();
    const int32_t index = pending.GetIndex();
    if (table == nullptr || !table->IsValidIndex(index)) return;
    table->SetInstalledObject(index, object);
    table->SetState(index, object != nullptr ? RESOURCE_STATE_VALID : RESOURCE_STATE_FAILED);
}

bool ZTextListInstaller::Install(SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    ZTextList* list = NewObject<ZTextList>();
    if (list != nullptr && (reader == nullptr || !ReadTextListBlock(reader->GetData(), reader->GetDataSize(), *list))) {
        DeleteObject(list);
        list = nullptr;
    }
    FinishLocalizationInstall(pending, list);
    return true;
}

void ZTextListInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    DeleteObject(static_cast<ZTextList*>(object));
}

bool ZTextLineInstaller::Install(SResourcePending& pending) {
    const ZResourceReader* reader = pending.m_pReader;
    STextLine* line = nullptr;
    if (reader != nullptr && reader->GetData() != nullptr && reader->GetDataSize() >= 4) {
        line = NewObject<STextLine>();
        if (line != nullptr) {
            std::memcpy(&line->m_nTextId, reader->GetData(), 4);
            line->m_pTextList = reader->GetReferenceResourcePtr(0);
        }
    }
    FinishLocalizationInstall(pending, line);
    return true;
}

void ZTextLineInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) {
    DeleteObject(static_cast<STextLine*>(object));
}
