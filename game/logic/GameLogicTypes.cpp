#include "game/logic/GameLogicTypes.h"

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZInputSignalEntity.h"
#include "game/logic/ZStateControllerEntity.h"
#include "game/logic/ZValueBool.h"
#include "game/logic/ZValueBoolDelayed.h"
#include "game/logic/ZValueBool_Operation.h"
#include "game/logic/ZValueColorRGB.h"
#include "game/logic/ZConditionStack.h"
#include "game/logic/ZGeomVisibleCondition.h"
#include "game/logic/ZValueEntityManager.h"
#include "game/logic/ZValueFloat.h"
#include "game/logic/ZValueInt.h"
#include "game/logic/ZValueInt_Operation.h"
#include "game/logic/ZValueRepository.h"
#include "game/logic/ZValueVector.h"
#include "game/logic/ZWaveformGeneratorEntity.h"
#include "game/main/levelflow/ISavableEntity.h"
#include "game/utilities/ITimerEventListener.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/render/ZRenderableEntity.h"
#include "runtime/repository/RepositoryTypes.h"
#include "runtime/testlogic/IValueColorRGB.h"
#include "runtime/testlogic/IValueFloat.h"
#include "runtime/testlogic/IValueInt.h"
#include "runtime/testlogic/IValueVector.h"
#include "runtime/testlogic/TestLogicTypes.h"

namespace {

// The bool condition interfaces of the logic-entity frame.
constinit STypeNameBuffer s_ConditionName("IBoolCondition");
constinit STypeNameBuffer s_ListenerName("IBoolConditionListener");
ZClassTypeInfo s_ConditionType, s_ListenerType;
const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};

// A class without a construct callback; no class derives from it.
class ZValueBase : public ZEntityImpl {
    VANTOR_LOGIC_ENTITY(ZValueBase)
public:
    explicit ZValueBase(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
};
constinit STypeNameBuffer s_ValueBaseName("ZValueBase");

// TEntityRef<T> and TArray<TEntityRef<T>>.
template <typename T>
void RegisterRefAndArray(TArray<ZTypeInfo*>& out) {
    out.PushBack(TEntityRefTypeInfo<T>::Get());
    out.PushBack(GetLogicArrayType<TEntityRef<T>>());
}

TArray<ZTypeInfo*> DescribeAll() {
    TArray<ZTypeInfo*> out;
    DescribeEntityInterface<IBoolCondition>(s_ConditionType, s_ConditionName, s_aComponentBase, 1);
    DescribeEntityInterface<IBoolConditionListener>(s_ListenerType, s_ListenerName, s_aComponentBase, 1);
    out.PushBack(&s_ConditionType);
    out.PushBack(&s_ListenerType);

    out.PushBack(TLogicClass<ZValueBase>(s_ValueBaseName).WithoutConstructor().Done());
    DescribeBoolValueTypes(out);
    DescribeBoolOperationTypes(out);
    DescribeBoolDelayedTypes(out);
    DescribeNamedPinSignalTypes(out);
    DescribeStateControllerTypes(out);
    DescribeColorValueTypes(out);
    DescribeWaveformTypes(out);
    DescribeSceneConditionTypes(out);
    DescribeIntValueTypes(out);
    DescribeIntOperationTypes(out);
    DescribeFloatValueTypes(out);
    DescribeVectorValueTypes(out);
    DescribeSwizzleTypes(out);
    DescribeRepositoryValueTypes(out);

    // The template instances the properties use.
    RegisterRefAndArray<IBoolCondition>(out);
    RegisterRefAndArray<ZRenderableEntity>(out);
    RegisterRefAndArray<ZStateEntity>(out);
    out.PushBack(TEntityRefTypeInfo<ZStateControllerEntity>::Get());
    out.PushBack(TEntityRefTypeInfo<IValueIntGet>::Get());
    RegisterRefAndArray<IValueIntSet>(out);
    RegisterRefAndArray<IValueFloat>(out);
    out.PushBack(TEntityRefTypeInfo<IValueColorRGBGet>::Get());
    RegisterRefAndArray<IValueColorRGBSet>(out);
    out.PushBack(GetLogicArrayType<SColorRGB>());
    out.PushBack(TEntityRefTypeInfo<IValueVector2Get>::Get());
    RegisterRefAndArray<IValueVector2Set>(out);
    out.PushBack(TEntityRefTypeInfo<IValueVector3Get>::Get());
    RegisterRefAndArray<IValueVector3Set>(out);
    DescribeValueSaveTypes(out);
    return out;
}

} // namespace

void RegisterGameLogicModuleTypes() {
    RegisterEntityModuleTypes();
    RegisterTestLogicModuleTypes();
    RegisterRenderableEntityTypes();
    RegisterTimerEventListenerType();
    RegisterSavableEntityTypes();
    RegisterRepositoryTypes();
    static const TArray<ZTypeInfo*> s_aTypes = DescribeAll();
    for (ZTypeInfo* type : s_aTypes) GetTypeRegistry()->RegisterTypeOnce(type);
}
