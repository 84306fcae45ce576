#include "runtime/morpheme/ZAnimPlayListEntity.h"

#include "runtime/core/reflection/ZVariantRef.h"

void* ZAnimPlayListEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimPlayListEntity>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

platform::AnimSource* ZAnimPlayListEntity::GetCurrentAnimation() {
    const uint32_t index = uint32_t(m_nCurrentIndex);
    if (index >= m_AnimList.Size()) return nullptr;
    const TEntityRef<IAnimResourceEntity>& entry = m_AnimList[index];
    // An entry whose entity is not an animation resource entity names no clip.
    return entry ? entry->GetAnimation() : nullptr;
}

const ZString& ZAnimPlayListEntity::GetEntryName(uint32_t i) const {
    static const ZString s_sNone;
    if (i >= m_AnimList.Size() || !m_AnimList[i]) return s_sNone;
    return m_AnimList[i]->GetAnimName();
}

void ZAnimPlayListEntity::OnToggleShufflePin() {
    const bool toggled = !m_bShuffle;
    const ZVariantRef value(toggled);
    if (!GetEntityRefDirect().SetProperty(kShufflePropertyID, &value, true)) m_bShuffle = toggled;
}
