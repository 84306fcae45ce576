// The reflected types of "Runtime.Curve": the five curve entity classes (ZEntityImpl at position 0
// and their interface second; their curves as ZCurve properties whose setter assigns the curve and,
// with notification, lets the entity announce it) and the five interfaces.
#include "runtime/curve/ZRuntimeCurveModule.h"

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/curve/ZColorCorrectionCurvesEntity.h"
#include "runtime/curve/ZDepthRemapCurveEntity.h"
#include "runtime/curve/ZFloat3CurvesEntity.h"
#include "runtime/curve/ZFloatCurveEntity.h"
#include "runtime/curve/ZMiddleGrayCurveEntity.h"
#include "runtime/entity/EntityTypeRegistration.h"

namespace {

// The setter of a curve property: the curve takes the new keys (unchanged when they are equal),
// then with notification the entity announces it.
template <typename C>
void SetCurve(void* storage, const void* value, int64_t context, bool notify) {
    AssignCurve(*static_cast<ZCurve*>(storage), *static_cast<const ZCurve*>(value));
    if (notify) reinterpret_cast<C*>(static_cast<char*>(storage) - context)->OnCurveSet();
}

template <typename C, auto Member>
SEntityPropertyRecord CurveProperty() {
    return EntityProperty<C, Member>(PROPERTY_ENTITY, &SetCurve<C>);
}

// Fills the description of a curve entity class with its property records.
template <typename C, typename I, CTypeNameBuffer TBuffer, size_t N>
void DescribeCurveClass(ZClassTypeInfo& info, TBuffer& name, STypeMember (&members)[N]) {
    static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<C>()};
    const int64_t part = BaseOffset<C, I>();
    static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}, {TypeOf<I>(), part}};
    static const STypeBase s_aInterfaces[] = {{TypeOf<C>(), 0}, {TypeOf<IEntity>(), 0}, {TypeOf<I>(), part}};
    DescribeEntityClass<C>(info, name, {members, uint16_t(N), s_aConstructors, 1, s_aBases, 2, s_aInterfaces, 3, nullptr, 0});
}

constinit STypeNameBuffer s_ColorCorrectionName("ZColorCorrectionCurvesEntity");
constinit STypeNameBuffer s_DepthRemapName("ZDepthRemapCurveEntity");
constinit STypeNameBuffer s_Float3Name("ZFloat3CurvesEntity");
constinit STypeNameBuffer s_FloatName("ZFloatCurveEntity");
constinit STypeNameBuffer s_MiddleGrayName("ZMiddleGrayCurveEntity");
constinit STypeNameBuffer s_ColorCorrectionInterfaceName("IColorCorrectionCurvesEntity");
constinit STypeNameBuffer s_RemapInterfaceName("IRemapCurveEntity");
constinit STypeNameBuffer s_Float3InterfaceName("IFloat3CurvesEntity");
constinit STypeNameBuffer s_FloatInterfaceName("IFloatCurveEntity");
constinit STypeNameBuffer s_MiddleGrayInterfaceName("IMiddleGrayCurveEntity");

ZClassTypeInfo s_ColorCorrectionType, s_DepthRemapType, s_Float3Type, s_FloatType, s_MiddleGrayType,
    s_ColorCorrectionInterfaceType, s_RemapInterfaceType, s_Float3InterfaceType, s_FloatInterfaceType,
    s_MiddleGrayInterfaceType;

void Describe() {
    using CC = ZColorCorrectionCurvesEntity;
    static const SEntityPropertyRecord s_aCorrection[] = {
        CurveProperty<CC, &CC::m_Grey>(),        CurveProperty<CC, &CC::m_RedOfRed>(),
        CurveProperty<CC, &CC::m_GreenOfRed>(),  CurveProperty<CC, &CC::m_BlueOfRed>(),
        CurveProperty<CC, &CC::m_RedOfGreen>(),  CurveProperty<CC, &CC::m_GreenOfGreen>(),
        CurveProperty<CC, &CC::m_BlueOfGreen>(), CurveProperty<CC, &CC::m_RedOfBlue>(),
        CurveProperty<CC, &CC::m_GreenOfBlue>(), CurveProperty<CC, &CC::m_BlueOfBlue>(),
    };
    static STypeMember s_aCorrectionMembers[] = {
        MakeEntityMember("m_Grey", s_aCorrection[0]),        MakeEntityMember("m_RedOfRed", s_aCorrection[1]),
        MakeEntityMember("m_GreenOfRed", s_aCorrection[2]),  MakeEntityMember("m_BlueOfRed", s_aCorrection[3]),
        MakeEntityMember("m_RedOfGreen", s_aCorrection[4]),  MakeEntityMember("m_GreenOfGreen", s_aCorrection[5]),
        MakeEntityMember("m_BlueOfGreen", s_aCorrection[6]), MakeEntityMember("m_RedOfBlue", s_aCorrection[7]),
        MakeEntityMember("m_GreenOfBlue", s_aCorrection[8]), MakeEntityMember("m_BlueOfBlue", s_aCorrection[9]),
    };
    DescribeCurveClass<CC, IColorCorrectionCurvesEntity>(s_ColorCorrectionType, s_ColorCorrectionName,
                                                         s_aCorrectionMembers);

    using DR = ZDepthRemapCurveEntity;
    static const SEntityPropertyRecord s_DepthRemap = CurveProperty<DR, &DR::m_Remap>();
    static STypeMember s_aDepthRemapMembers[] = {MakeEntityMember("m_Remap", s_DepthRemap)};
    DescribeCurveClass<DR, IRemapCurveEntity>(s_DepthRemapType, s_DepthRemapName, s_aDepthRemapMembers);

    using F3 = ZFloat3CurvesEntity;
    static const SEntityPropertyRecord s_aFloat3[] = {CurveProperty<F3, &F3::m_Curve0>(), CurveProperty<F3, &F3::m_Curve1>(),
                                                      CurveProperty<F3, &F3::m_Curve2>()};
    static STypeMember s_aFloat3Members[] = {MakeEntityMember("m_Curve0", s_aFloat3[0]),
                                             MakeEntityMember("m_Curve1", s_aFloat3[1]),
                                             MakeEntityMember("m_Curve2", s_aFloat3[2])};
    DescribeCurveClass<F3, IFloat3CurvesEntity>(s_Float3Type, s_Float3Name, s_aFloat3Members);

    using F = ZFloatCurveEntity;
    static const SEntityPropertyRecord s_Float = CurveProperty<F, &F::m_Value>();
    static STypeMember s_aFloatMembers[] = {MakeEntityMember("m_Value", s_Float)};
    DescribeCurveClass<F, IFloatCurveEntity>(s_FloatType, s_FloatName, s_aFloatMembers);

    using MG = ZMiddleGrayCurveEntity;
    static const SEntityPropertyRecord s_MiddleGray = CurveProperty<MG, &MG::m_Remap>();
    static STypeMember s_aMiddleGrayMembers[] = {MakeEntityMember("m_Remap", s_MiddleGray)};
    DescribeCurveClass<MG, IMiddleGrayCurveEntity>(s_MiddleGrayType, s_MiddleGrayName, s_aMiddleGrayMembers);

    static const STypeBase s_aComponentBase[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<IColorCorrectionCurvesEntity>(s_ColorCorrectionInterfaceType, s_ColorCorrectionInterfaceName,
                                                          s_aComponentBase, 1);
    DescribeEntityInterface<IRemapCurveEntity>(s_RemapInterfaceType, s_RemapInterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IFloat3CurvesEntity>(s_Float3InterfaceType, s_Float3InterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IFloatCurveEntity>(s_FloatInterfaceType, s_FloatInterfaceName, s_aComponentBase, 1);
    DescribeEntityInterface<IMiddleGrayCurveEntity>(s_MiddleGrayInterfaceType, s_MiddleGrayInterfaceName,
                                                    s_aComponentBase, 1);
}

} // namespace

void RegisterRuntimeCurveTypes() {
    static const bool s_bDescribed = (Describe(), true);
    (void)s_bDescribed;
    RegisterTypesOnce({&s_ColorCorrectionType, &s_DepthRemapType, &s_Float3Type, &s_FloatType, &s_MiddleGrayType,
                       &s_ColorCorrectionInterfaceType, &s_RemapInterfaceType, &s_Float3InterfaceType,
                       &s_FloatInterfaceType, &s_MiddleGrayInterfaceType});
}
