#pragma once
// The callbacks of one stage of the AI environment's update: persistent callables run every time
// the stage runs, one-shot callables once. Run calls the persistent ones in order, then the
// one-shot ones in order, and then forgets the one-shot ones. Main thread.
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"

using ZAIStageCallback = ZDelegate<void()>;

class ZAIStageCallbacks {
public:
    void AddPersistent(const ZAIStageCallback& callable) { m_aPersistent.PushBack(callable); }
    void AddOneShot(const ZAIStageCallback& callable) { m_aOneShot.PushBack(callable); }
    void Run();

    uint32_t GetPersistentCount() const { return m_aPersistent.Size(); }
    uint32_t GetOneShotCount() const { return m_aOneShot.Size(); }

private:
    TArray<ZAIStageCallback> m_aPersistent;
    TArray<ZAIStageCallback> m_aOneShot;
};
