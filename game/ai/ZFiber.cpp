#include "game/ai/ZFiber.h"

#include <cstring>

#include "platform/os/DebugOutput.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

// The process-wide slots of the fibers whose bodies run now: the first resumed from outside any
// fiber, the second resumed from inside the first.
ZFiber* g_pPrimaryFiber = nullptr;
ZFiber* g_pSecondaryFiber = nullptr;

} // namespace

ZFiber* ZFiber::GetCurrent() { return g_pSecondaryFiber != nullptr ? g_pSecondaryFiber : g_pPrimaryFiber; }

bool ZFiber::IsCancelling() {
    const ZFiber* fiber = GetCurrent();
    return fiber != nullptr && fiber->m_nState == STATE_CANCELLING;
}

bool ZFiber::IsOverflowMarkIntact() const {
    if (m_pStack == nullptr) return true;
    uint64_t words[2];
    std::memcpy(words, m_pStack, sizeof words);
    return words[0] == kOverflowMark && words[1] == kOverflowMark;
}

void ZFiber::CheckOverflowMark() const {
    if (!IsOverflowMarkIntact())
        platform::FatalExit("ZFiber: a behaviour body ran past the end of its 64 KiB stack (overflow mark overwritten)");
}

void* ZFiber::Run(void* argument) {
    auto* fiber = static_cast<ZFiber*>(argument);
    fiber->m_pFunction(fiber->m_pArgument);
    return reinterpret_cast<void*>(kSwitchReturned);
}

void ZFiber::FreeStack() {
    MemFree(m_pStack);
    m_pStack = nullptr;
}

bool ZFiber::Resume(const ZGameTime& now) {
    if (now.m_nTicks < m_nWakeTime && m_nState != STATE_CANCELLING) return false;
    // Two levels of fibers at most; a fiber whose body runs now cannot be resumed again.
    if (g_pSecondaryFiber != nullptr || g_pPrimaryFiber == this) return false;
    if (m_pStack == nullptr) {
        auto* stack = static_cast<uint8_t*>(MemAllocAligned(kStackSize, 16));
        if (stack == nullptr) return false;
        std::memset(stack, 0, kStackSize);
        std::memset(stack, 0xEF, kOverflowMarkSize);
        m_pStack = stack;
        m_nState = STATE_RUNNING;
        FiberMake(m_Context, m_pStack + kOverflowMarkSize, kStackSize - kOverflowMarkSize, &ZFiber::Run, this);
    }
    ZFiber*& slot = g_pPrimaryFiber == nullptr ? g_pPrimaryFiber : g_pSecondaryFiber;
    slot = this;
    CheckOverflowMark();
    const auto value = reinterpret_cast<uintptr_t>(
        FiberSwitchIn(m_Context, m_pStack + kOverflowMarkSize, kStackSize - kOverflowMarkSize, nullptr));
    CheckOverflowMark();
    slot = nullptr;
    if (value != kSwitchReturned) return false;
    FreeStack();
    m_nState = STATE_FINISHED;
    return true;
}

void ZFiber::Wait(const ZGameTime& now, float seconds) {
    ZFiber* fiber = GetCurrent();
    if (fiber == nullptr || fiber->m_nState == STATE_CANCELLING) return;
    fiber->m_nWakeTime = now.m_nTicks + int64_t(seconds * 1048576.0f);
    FiberSwitchOut(fiber->m_Context, reinterpret_cast<void*>(kSwitchWaiting));
}

void ZFiber::Cancel(const ZGameTime& now) {
    if (m_nState != STATE_RUNNING) {
        m_nState = STATE_FINISHED;
        return;
    }
    m_nState = STATE_CANCELLING;
    if (GetCurrent() != this && g_pPrimaryFiber != this) Resume(now);
}

ZFiber::~ZFiber() {
    if (m_pStack != nullptr) {
        if (g_pPrimaryFiber == this || g_pSecondaryFiber == this)
            platform::FatalExit("ZFiber: a fiber was destroyed from inside its own body");
        // Suspended in its body: let the body leave through its cancellation paths, so that what
        // lives on its stack is destroyed.
        m_nState = STATE_CANCELLING;
        Resume(ZGameTime{m_nWakeTime});
        if (m_pStack != nullptr) {
            // A body that still waits although cancelled cannot be ended cleanly.
            platform::FatalExit("ZFiber: a cancelled behaviour body did not run to its end");
        }
    }
    FiberRelease(m_Context);
}
