#include "game/ai/ZGameplayConceptsStore.h"

#include "platform/os/DebugOutput.h"

namespace {

uint16_t NextGeneration(uint16_t generation) {
    ++generation;
    return generation == 0 ? uint16_t(1) : generation;
}

} // namespace

AIHandlePool::AIHandlePool(uint16_t capacity, int16_t value)
    : m_nSlotCount(uint16_t((capacity < 0xFFFEu ? capacity : 0xFFFEu) + 1)),
      m_nCapacity(capacity < 0xFFFEu ? capacity : uint16_t(0xFFFEu)), m_nValue(value) {
    m_aSlots.Reserve(m_nSlotCount);
    m_aFree.Reserve(m_nSlotCount);
    m_aReleased.Reserve(m_nSlotCount);
    for (uint32_t i = 0; i < m_nSlotCount; ++i) {
        m_aSlots.PushBack(SSlot{uint16_t(i), 1});
        m_aFree.PushBack(uint16_t(m_nCapacity - i));
    }
}

uint32_t AIHandlePool::Allocate() {
    if (m_aFree.IsEmpty()) {
        platform::DebugOutputF("AIHandlePool: all %u gameplay concept slots are in use; no concept is made\n",
                               unsigned(m_nSlotCount));
        return kNoGameplayConcept;
    }
    const uint16_t slot = m_aFree.Back();
    m_aFree.PopBack();
    return (uint32_t(slot) << 16) | m_aSlots[slot].m_nGeneration;
}

bool AIHandlePool::IsCurrent(uint32_t id) const {
    const uint16_t slot = GameplayConceptSlot(id);
    return GameplayConceptGeneration(id) != 0 && slot < m_aSlots.Size() &&
           m_aSlots[slot].m_nGeneration == GameplayConceptGeneration(id);
}

void AIHandlePool::Release(uint32_t id) {
    if (!IsCurrent(id)) return;
    const uint16_t slot = GameplayConceptSlot(id);
    m_aSlots[slot].m_nGeneration = NextGeneration(m_aSlots[slot].m_nGeneration);
    m_aFree.PushBack(slot);
    m_aReleased.PushBack(slot);
}

void AIHandlePool::Reset() {
    for (SSlot& slot : m_aSlots) slot.m_nGeneration = NextGeneration(slot.m_nGeneration);
    m_aFree.Reset();
    m_aReleased.Reset();
    for (uint32_t i = 0; i < m_nSlotCount; ++i) {
        m_aFree.PushBack(uint16_t(m_nSlotCount - i - 1));
        m_aReleased.PushBack(uint16_t(i));
    }
}

namespace AIFramework::Private {

void ZGameplayConceptsStore::RegisterMaintainable(IGameplayConceptsStoreMaintainable* maintainable) {
    if (maintainable != nullptr && !m_aMaintainables.Contains(maintainable)) m_aMaintainables.PushBack(maintainable);
}

void ZGameplayConceptsStore::UnregisterMaintainable(IGameplayConceptsStoreMaintainable* maintainable) {
    for (uint32_t i = 0; i < m_aMaintainables.Size(); ++i) {
        if (m_aMaintainables[i] != maintainable) continue;
        m_aMaintainables[i] = m_aMaintainables.Back();
        m_aMaintainables.PopBack();
        return;
    }
}

void ZGameplayConceptsStore::NotifyReleased() {
    for (IGameplayConceptsStoreMaintainable* maintainable : m_aMaintainables) {
        for (const uint16_t& slot : m_aReleased) maintainable->OnConceptReleased(slot);
    }
    m_aReleased.Reset();
}

} // namespace AIFramework::Private
