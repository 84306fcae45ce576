#include "runtime/reasoninggrid/ZReasoningGridConfigEntity.h"

#include "runtime/reasoninggrid/ZGridManager.h"

SReasoningGrid* GetInstalledReasoningGrid(const ZResourcePtr& resource) {
    if (resource.IsNull() || resource.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<SReasoningGrid*>(resource.GetRawPointer());
}

void ZReasoningGridConfigEntity::Start() {
    MarkBaseHookCalled();
    if (ZGridManager* manager = ZGridManager::GetInstance(); manager != nullptr)
        manager->SetActiveGrid(GetInstalledReasoningGrid(m_pGrid));
}

void ZReasoningGridConfigEntity::Stop() {
    MarkBaseHookCalled();
    if (ZGridManager* manager = ZGridManager::GetInstance(); manager != nullptr) manager->SetActiveGrid(nullptr);
}

void ZReasoningGridConfigEntity::SetGrid(void* storage, const void* value, int64_t, bool notify) {
    auto* member = static_cast<TResourcePtr<SReasoningGrid>*>(storage);
    const auto& next = *static_cast<const TResourcePtr<SReasoningGrid>*>(value);
    if (!notify) {
        *member = next;
        return;
    }
    const ZResourcePtr old = *member; // keeps the old resource until the switch is made
    *member = next;
    ZGridManager* manager = ZGridManager::GetInstance();
    if (manager != nullptr && GetInstalledReasoningGrid(old) == GetActiveReasoningGrid())
        manager->SetActiveGrid(GetInstalledReasoningGrid(*member));
}
