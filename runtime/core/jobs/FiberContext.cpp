#include "runtime/core/jobs/FiberContext.h"

#include <boost/context/detail/fcontext.hpp>

#if defined(__SANITIZE_THREAD__)
extern "C" {
void* __tsan_get_current_fiber(void);
void* __tsan_create_fiber(unsigned flags);
void __tsan_destroy_fiber(void* fiber);
void __tsan_switch_to_fiber(void* fiber, unsigned flags);
}
#endif
#if defined(__SANITIZE_ADDRESS__)
extern "C" {
void __sanitizer_start_switch_fiber(void** fakeStackSave, const void* bottom, size_t size);
void __sanitizer_finish_switch_fiber(void* fakeStackSave, const void** bottomOld, size_t* sizeOld);
}
#endif

namespace {

namespace fctx = boost::context::detail;

// The first code on a new context: the switch in passed the context record itself.
void ContextStart(fctx::transfer_t from) {
    auto* context = static_cast<SFiberContext*>(from.data);
    context->m_pHost = from.fctx;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(nullptr, &context->m_pHostStackBottom, &context->m_nHostStackSize);
#endif
    void* result = context->m_pEntry(context->m_pArgument);
    // The last switch out: the stack is done with (a null fake-stack save tells the address
    // sanitizer so), and nothing resumes this context again.
#if defined(__SANITIZE_THREAD__)
    __tsan_switch_to_fiber(context->m_pTsanHost, 0);
#endif
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_start_switch_fiber(nullptr, context->m_pHostStackBottom, context->m_nHostStackSize);
#endif
    fctx::jump_fcontext(context->m_pHost, result);
    __builtin_unreachable();
}

} // namespace

void FiberMake(SFiberContext& context, void* stackBottom, size_t stackSize, FiberEntry entry, void* argument) {
    context.m_pContext = fctx::make_fcontext(static_cast<char*>(stackBottom) + stackSize, stackSize, ContextStart);
    context.m_pHost = nullptr; // not started: the first switch in hands the record over
    context.m_pEntry = entry;
    context.m_pArgument = argument;
#if defined(__SANITIZE_THREAD__)
    if (context.m_pTsanFiber == nullptr) context.m_pTsanFiber = __tsan_create_fiber(0);
#endif
}

void* FiberSwitchIn(SFiberContext& context, void* stackBottom, size_t stackSize, void* value) {
    void* data = context.m_pHost == nullptr ? static_cast<void*>(&context) : value;
#if defined(__SANITIZE_THREAD__)
    context.m_pTsanHost = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(context.m_pTsanFiber, 0);
#endif
#if defined(__SANITIZE_ADDRESS__)
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, stackBottom, stackSize);
#else
    (void)stackBottom;
    (void)stackSize;
#endif
    const fctx::transfer_t back = fctx::jump_fcontext(context.m_pContext, data);
    context.m_pContext = back.fctx;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
    return back.data;
}

void* FiberSwitchOut(SFiberContext& context, void* value) {
#if defined(__SANITIZE_THREAD__)
    __tsan_switch_to_fiber(context.m_pTsanHost, 0);
#endif
#if defined(__SANITIZE_ADDRESS__)
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, context.m_pHostStackBottom, context.m_nHostStackSize);
#endif
    const fctx::transfer_t in = fctx::jump_fcontext(context.m_pHost, value);
    context.m_pHost = in.fctx;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_finish_switch_fiber(fakeStack, &context.m_pHostStackBottom, &context.m_nHostStackSize);
#endif
    return in.data;
}

void FiberRelease(SFiberContext& context) {
#if defined(__SANITIZE_THREAD__)
    if (context.m_pTsanFiber != nullptr) __tsan_destroy_fiber(context.m_pTsanFiber);
    context.m_pTsanFiber = nullptr;
#endif
    context.m_pContext = nullptr;
    context.m_pHost = nullptr;
}
