#include "runtime/localization/ZSubtitleSpeakerAliasEntity.h"

#include "runtime/localization/EntityClassDescription.h"

void* ZSubtitleSpeakerAliasEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

ZSubtitleSpeakerAliasEntity::~ZSubtitleSpeakerAliasEntity() {
    // An entity destroyed without its stop does not stay listed.
    if (m_bListed) {
        if (ZSubtitleSpeakerAliasManager* manager = ZSubtitleSpeakerAliasManager::GetInstance()) manager->Remove(m_sListedID, this);
    }
}

void ZSubtitleSpeakerAliasEntity::Start() {
    ZSubtitleSpeakerAliasManager* manager = ZSubtitleSpeakerAliasManager::GetInstance();
    if (manager == nullptr || m_bListed) return;
    m_sListedID = m_characterID;
    manager->Add(m_sListedID, this);
    m_bListed = true;
}

void ZSubtitleSpeakerAliasEntity::Stop() {
    if (!m_bListed) return;
    if (ZSubtitleSpeakerAliasManager* manager = ZSubtitleSpeakerAliasManager::GetInstance()) manager->Remove(m_sListedID, this);
    m_bListed = false;
}

bool ZSubtitleSpeakerAliasEntity::Applies(int32_t mask) const {
    if ((m_bitfieldApplicability & mask) == 0) return false;
    IBoolCondition* condition = m_isEnabled.GetRawPointer();
    return condition == nullptr || condition->GetValue();
}

ZString ZSubtitleSpeakerAliasEntity::GetName() const {
    if (const STextLine* line = m_characterNameLocalized.GetRawPointer()) {
        ZString text;
        return line->GetText(text);
    }
    return m_characterNameRaw;
}

void ZSubtitleSpeakerAliasManager::Add(const ZString& id, ZSubtitleSpeakerAliasEntity* alias) {
    TArray<ZSubtitleSpeakerAliasEntity*>& list = m_Aliases[id];
    if (!list.Contains(alias)) list.PushBack(alias);
}

void ZSubtitleSpeakerAliasManager::Remove(const ZString& id, ZSubtitleSpeakerAliasEntity* alias) {
    if (TArray<ZSubtitleSpeakerAliasEntity*>* list = m_Aliases.FindValue(id)) list->Remove(alias);
}

ZString ZSubtitleSpeakerAliasManager::GetSpeakerName(const ZString& id, int32_t mask) const {
    if (const TArray<ZSubtitleSpeakerAliasEntity*>* list = m_Aliases.FindValue(id)) {
        for (const ZSubtitleSpeakerAliasEntity* alias : *list) {
            if (alias->Applies(mask)) return alias->GetName();
        }
    }
    return id;
}

ZString GetSpeakerName(const ZString& id, int32_t mask) {
    const ZSubtitleSpeakerAliasManager* manager = ZSubtitleSpeakerAliasManager::GetInstance();
    return manager != nullptr ? manager->GetSpeakerName(id, mask) : id;
}
