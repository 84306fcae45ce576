#include "runtime/entity/ZEntityProxy.h"

namespace {

const SInterfaceTableEntry s_aProxyInterfaces[] = {
    {TypeOf<ZEntityProxy>(), 0},
    {TypeOf<IEntity>(), 0},
    {nullptr, 0},
};

} // namespace

void* ZEntityProxy::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aProxyInterfaces, type); }

ZEntityRef ZEntityProxy::GetEntityRef() {
    if (m_pData == nullptr || m_pData->m_aTargets.IsEmpty()) return ZEntityRef();
    auto* first = reinterpret_cast<IEntity*>(reinterpret_cast<char*>(this) + m_pData->m_aTargets[0].m_nDistance);
    return first->GetEntityRef();
}
