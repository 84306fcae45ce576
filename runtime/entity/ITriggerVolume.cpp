#include "runtime/entity/ITriggerVolume.h"

#include "runtime/core/containers/TArray.h"
#include "runtime/core/memory/MemoryManager.h"

// ---- the volume listener list --------------------------------------------------------------------

void ZVolumeListenerList::Add(const VolumeListener& listener) {
    SNode* node = NewObject<SNode>(SNode{nullptr, listener});
    SNode** tail = &m_pHead;
    while (*tail != nullptr) tail = &(*tail)->m_pNext;
    *tail = node;
    ++m_nCount;
}

void ZVolumeListenerList::Remove(const VolumeListener& listener) {
    for (SNode** at = &m_pHead; *at != nullptr; at = &(*at)->m_pNext) {
        if ((*at)->m_Listener == listener) {
            SNode* node = *at;
            *at = node->m_pNext;
            DeleteObject(node);
            --m_nCount;
            return;
        }
    }
}

void ZVolumeListenerList::Raise(const ZEntityRef& volume) const {
    if (m_pHead == nullptr) return;
    // The listeners as they are now: a listener may change the list while it is called.
    TArray<VolumeListener> copy;
    copy.Reserve(uint32_t(m_nCount));
    for (const SNode* node = m_pHead; node != nullptr; node = node->m_pNext) copy.PushBack(node->m_Listener);
    for (const VolumeListener& listener : copy) listener(volume);
}

void ZVolumeListenerList::Clear() {
    while (SNode* node = m_pHead) {
        m_pHead = node->m_pNext;
        DeleteObject(node);
    }
    m_nCount = 0;
}
