#include "game/main/levelflow/ZSavableRegistry.h"

#include "game/main/levelflow/ISavable.h"
#include "game/main/levelflow/ZSaveContext.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/string/HashFnv1a.h"

namespace {

// The job queue of saving.
constexpr uint8_t kSaveJobQueue = 4;

} // namespace

uint32_t ZSavableRegistry::GetSavableId(const ZString& name) { return HashBytesFnv1a(name.CStr(), name.Length()); }

bool ZSavableRegistry::Register(const ZString& name, ISavable* savable) {
    if (savable == nullptr) return false;
    const uint32_t id = GetSavableId(name);
    if (Find(id) != nullptr) return false;
    m_aSavables.PushBack(SEntry{savable, id});
    return true;
}

bool ZSavableRegistry::Unregister(ISavable* savable) {
    for (SEntry& entry : m_aSavables) {
        if (entry.m_pSavable == savable) {
            m_aSavables.EraseAt(&entry);
            return true;
        }
    }
    return false;
}

ISavable* ZSavableRegistry::Find(uint32_t id) const {
    for (const SEntry& entry : m_aSavables) {
        if (entry.m_nId == id) return entry.m_pSavable;
    }
    return nullptr;
}

void ZSavableRegistry::SaveRecords(SSaveContext& context, TArray<SSavableData>& out) {
    const uint32_t first = out.Size();
    out.Resize(first + m_aSavables.Size());
    const uint64_t group = JqBeginJobGroup(kSaveJobQueue);
    for (uint32_t i = 0; i < m_aSavables.Size(); ++i) {
        SSavableData& record = out[first + i];
        record.m_nId = m_aSavables[i].m_nId;
        m_aSavables[i].m_pSavable->Save(record.m_Data, context);
    }
    JqEndJobGroup();
    JqWaitJob(group);
    for (const SEntry& entry : m_aSavables) entry.m_pSavable->OnSaveFinished();
}

void ZSavableRegistry::LoadRecords(const TArray<SSavableData>& records, const SLoadContext& context) {
    for (const SEntry& entry : m_aSavables) {
        for (const SSavableData& record : records) {
            if (record.m_nId != entry.m_nId) continue;
            entry.m_pSavable->Load(record.m_Data, context);
            break;
        }
    }
    for (const SEntry& entry : m_aSavables) entry.m_pSavable->OnLoadFinished();
}

ZSavableRegistry* ZSavableRegistry::GetInstance() {
    static ZSavableRegistry s_registry;
    return &s_registry;
}
