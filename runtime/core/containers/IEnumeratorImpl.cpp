#include "runtime/core/containers/IEnumeratorImpl.h"

#include "runtime/core/memory/MemoryManager.h"

EmptyEnumeratorImpl* EmptyEnumeratorImpl::GetShared() {
    static EmptyEnumeratorImpl s_shared;
    return &s_shared;
}

void EmptyEnumeratorImpl::Release() {
    if (this != GetShared()) DeleteObject(this);
}
