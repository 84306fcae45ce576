#pragma once
// ZClaimQueue<T>: a first-come claim on something several claimants want (the VIP bodyguard
// behaviours share one with it). One owner at a time; the others wait in arrival order. When the
// owner lets go, the next Claim by anyone hands the queue to the first claimant waiting.
//
// A claimant's first member, m_pClaimQueue, points to the queue it waits in (or null); Release
// clears it when it points to this queue.
#include "runtime/core/containers/TArray.h"

template <typename T>
class ZClaimQueue {
public:
    // True when x owns the queue (now or already); otherwise x waits (once) and gets false.
    bool Claim(T* x) {
        if (x == nullptr) return false;
        if (m_pOwner == nullptr) {
            if (!m_aWaiting.IsEmpty()) {
                m_pOwner = m_aWaiting[0];
                m_aWaiting.EraseAt(m_aWaiting.Data());
            } else {
                m_pOwner = x;
            }
        }
        if (m_pOwner == x) return true;
        if (!m_aWaiting.Contains(x)) m_aWaiting.PushBack(x);
        return false;
    }

    // The owner frees the queue; a waiting claimant leaves the line.
    void Release(T* x) {
        if (x == nullptr) return;
        if (m_pOwner == x) {
            m_pOwner = nullptr;
        } else {
            m_aWaiting.Remove(x);
        }
        if (x->m_pClaimQueue == this) x->m_pClaimQueue = nullptr;
    }

    T* GetOwner() const { return m_pOwner; }
    const TArray<T*>& GetWaiting() const { return m_aWaiting; }

private:
    TArray<T*> m_aWaiting;
    T* m_pOwner = nullptr;
};
