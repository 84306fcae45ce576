#include "game/main/ai/agents/DestroyPathHandleRange.h"

void DestroyPathHandleRange(SPFLocation* first, SPFLocation* last) {
    platform::NavLockScope lock(platform::NavSystem::Get());
    for (SPFLocation* l = first; l != last; ++l) PathfinderHandle::Release(l->m_Handle);
}
