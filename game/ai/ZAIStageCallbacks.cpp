#include "game/ai/ZAIStageCallbacks.h"

void ZAIStageCallbacks::Run() {
    for (uint32_t i = 0; i < m_aPersistent.Size(); ++i) {
        const ZAIStageCallback callback = m_aPersistent[i]; // the list may grow while it runs
        callback();
    }
    // One-shot callables added while these run wait for the next run.
    TArray<ZAIStageCallback> oneShot;
    oneShot.Swap(m_aOneShot);
    for (uint32_t i = 0; i < oneShot.Size(); ++i) oneShot[i]();
}
