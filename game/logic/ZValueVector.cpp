#include "game/logic/ZValueVector.h"

#include "game/logic/LogicClassBuilder.h"

namespace {

constinit STypeNameBuffer s_Vector2Name("ZValueVector2");
constinit STypeNameBuffer s_Vector3Name("ZValueVector3");
constinit STypeNameBuffer s_Changed2Name("ZValueVector2_Changed");
constinit STypeNameBuffer s_Changed3Name("ZValueVector3_Changed");
constinit STypeNameBuffer s_Poll2Name("ZValueVector2_Poll");
constinit STypeNameBuffer s_Poll3Name("ZValueVector3_Poll");
constinit STypeNameBuffer s_Set2Name("ZValueVector2_Set");
constinit STypeNameBuffer s_Set3Name("ZValueVector3_Set");

template <typename C, typename IGet, typename ISet>
ZClassTypeInfo* DescribeHolder(STypeNameBuffer& name) {
    return TLogicClass<C>(name)
        .template Implements<IGet>()
        .template Implements<ISet>()
        .template Property<&C::m_vValue, &C::Publish>("m_vValue", 1)
        .Done();
}

template <typename C>
ZClassTypeInfo* DescribeChanged(STypeNameBuffer& name) {
    return TLogicClass<C>(name)
        .template PropertyWithOld<&C::m_rValueEntity, &C::OnValueEntityChanged>("m_rValueEntity", 1)
        .template Property<&C::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
        .Done();
}

template <typename C>
ZClassTypeInfo* DescribePoll(STypeNameBuffer& name) {
    return TLogicClass<C>(name)
        .template Property<&C::m_rValueEntity>("m_rValueEntity", 0)
        .Pin("Get", MakePinHandler(&C::OnGetPin))
        .Done();
}

template <typename C>
ZClassTypeInfo* DescribeSet(STypeNameBuffer& name) {
    return TLogicClass<C>(name)
        .template Property<&C::m_aValueEntities>("m_aValueEntities", 1)
        .template Property<&C::m_rValueEntity>("m_rValueEntity", 1)
        .Pin("SetValue", MakePinHandler(&C::OnSetValuePin))
        .Done();
}

} // namespace

void DescribeVectorValueTypes(TArray<ZTypeInfo*>& out) {
    out.PushBack(DescribeHolder<ZValueVector2, IValueVector2Get, IValueVector2Set>(s_Vector2Name));
    out.PushBack(DescribeHolder<ZValueVector3, IValueVector3Get, IValueVector3Set>(s_Vector3Name));
    out.PushBack(DescribeChanged<ZValueVector2_Changed>(s_Changed2Name));
    out.PushBack(DescribeChanged<ZValueVector3_Changed>(s_Changed3Name));
    out.PushBack(DescribePoll<ZValueVector2_Poll>(s_Poll2Name));
    out.PushBack(DescribePoll<ZValueVector3_Poll>(s_Poll3Name));
    out.PushBack(DescribeSet<ZValueVector2_Set>(s_Set2Name));
    out.PushBack(DescribeSet<ZValueVector3_Set>(s_Set3Name));
}
