#include "runtime/testlogic/TestLogicTypes.h"

#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/testlogic/ICameraController.h"
#include "runtime/testlogic/IValueColorRGB.h"
#include "runtime/testlogic/IValueFloat.h"
#include "runtime/testlogic/IValueGuidGet.h"
#include "runtime/testlogic/IValueInt.h"
#include "runtime/testlogic/IValueVector.h"

namespace {

const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};

// One interface description: its name and its record.
template <typename I>
struct TInterfaceType {
    static inline ZClassTypeInfo s_Info{};
};

#define VANTOR_TESTLOGIC_INTERFACE(I)                                                                          \
    constinit STypeNameBuffer s_##I##Name(#I);                                                               \
    ZClassTypeInfo* Describe##I() {                                                                           \
        DescribeEntityInterface<I>(TInterfaceType<I>::s_Info, s_##I##Name, s_aComponentBase, 1);              \
        return &TInterfaceType<I>::s_Info;                                                                    \
    }

VANTOR_TESTLOGIC_INTERFACE(IValueIntGet)
VANTOR_TESTLOGIC_INTERFACE(IValueIntSet)
VANTOR_TESTLOGIC_INTERFACE(IValueIntSaveable)
VANTOR_TESTLOGIC_INTERFACE(IValueGuidGet)
VANTOR_TESTLOGIC_INTERFACE(IValueFloat)
VANTOR_TESTLOGIC_INTERFACE(IValueFloatListener)
VANTOR_TESTLOGIC_INTERFACE(IValueVector2Get)
VANTOR_TESTLOGIC_INTERFACE(IValueVector2Set)
VANTOR_TESTLOGIC_INTERFACE(IValueVector3Get)
VANTOR_TESTLOGIC_INTERFACE(IValueVector3Set)
VANTOR_TESTLOGIC_INTERFACE(IValueColorRGBGet)
VANTOR_TESTLOGIC_INTERFACE(IValueColorRGBSet)
VANTOR_TESTLOGIC_INTERFACE(ICameraController)

#undef VANTOR_TESTLOGIC_INTERFACE

} // namespace

void RegisterTestLogicModuleTypes() {
    RegisterEntityModuleTypes();
    static ZClassTypeInfo* const s_aTypes[] = {
        DescribeIValueIntGet(),      DescribeIValueIntSet(),      DescribeIValueIntSaveable(),
        DescribeIValueGuidGet(),     DescribeIValueFloat(),       DescribeIValueFloatListener(),
        DescribeIValueVector2Get(),  DescribeIValueVector2Set(),  DescribeIValueVector3Get(),
        DescribeIValueVector3Set(),  DescribeIValueColorRGBGet(), DescribeIValueColorRGBSet(),
        DescribeICameraController(),
    };
    for (ZClassTypeInfo* type : s_aTypes) GetTypeRegistry()->RegisterTypeOnce(type);
}
