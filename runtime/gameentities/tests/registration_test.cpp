// The module "Runtime.GameEntities": its registered types, and every class made by scene data through
// its type (a native entity the scene-authoring kit writes), answering exactly its interfaces.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "runtime/core/reflection/ZTypeRegistry.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/ZBoundedEntity.h"
#include "runtime/gameentities/GameEntitiesTypes.h"
#include "runtime/gameentities/GameEntityInterfaces.h"
#include "runtime/gameentities/ZActuatorMoveEntity.h"
#include "runtime/gameentities/ZCameraTriggerEntities.h"
#include "runtime/gameentities/ZDebugEntities.h"
#include "runtime/gameentities/ZFreeCameraControlEntity.h"
#include "runtime/gameentities/ZPhysicsWorldEntity.h"
#include "runtime/gameentities/ZPrimitiveArrowEntity.h"
#include "runtime/gameentities/ZRenderUIEntity.h"
#include "runtime/gameentities/ZRenderVideoPlayerEntity.h"
#include "runtime/gameentities/ZRuntimeGameEntitiesModule.h"
#include "runtime/gameentities/ZSoundJumpPointAmbience.h"
#include "runtime/gameentities/ZSpatialConditionEntity.h"
#include "runtime/gameentities/ZValueShapingEntities.h"
#include "runtime/input/testing/ZScopedInputEnvironment.h"
#include "runtime/resource/ZResourceManager.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"

namespace {

// A class, its name, and its interfaces (beside IEntity and the class itself) as answered through an
// entity reference.
struct SClassCase {
    const char* m_pName;
    TypeID m_Type;
    std::vector<TypeID> m_aInterfaces;
};

template <typename... I>
std::vector<TypeID> Types() {
    return {TypeOf<I>()...};
}

const std::vector<SClassCase>& Classes() {
    static const std::vector<SClassCase> s_aClasses = {
        {"ZActiveCameraSpatial", TypeOf<ZActiveCameraSpatial>(), Types<ZSpatialEntity>()},
        {"ZCameraConeTriggerEntity", TypeOf<ZCameraConeTriggerEntity>(), Types<IBoolCondition>()},
        {"ZCameraPlaneAlignedTriggerEntity", TypeOf<ZCameraPlaneAlignedTriggerEntity>(), Types<IBoolCondition>()},
        {"ZCameraPlaneTriggerEntity", TypeOf<ZCameraPlaneTriggerEntity>(), {}},
        {"ZColorArrayEntity", TypeOf<ZColorArrayEntity>(), {}},
        {"ZCurveEvaluator", TypeOf<ZCurveEvaluator>(), {}},
        {"ZEnvelopeFollower", TypeOf<ZEnvelopeFollower>(), Types<IBoolConditionListener>()},
        {"ZSmoothOperator", TypeOf<ZSmoothOperator>(), {}},
        {"ZValueInterpolator", TypeOf<ZValueInterpolator>(), {}},
        {"ZDebugSpatialEntity", TypeOf<ZDebugSpatialEntity>(), Types<ZSpatialEntity>()},
        {"ZDebugBoxEntity", TypeOf<ZDebugBoxEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugCircleEntity", TypeOf<ZDebugCircleEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugCylinderEntity", TypeOf<ZDebugCylinderEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugLineEntity", TypeOf<ZDebugLineEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugPlaneEntity", TypeOf<ZDebugPlaneEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugSphereEntity", TypeOf<ZDebugSphereEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugTextEntity", TypeOf<ZDebugTextEntity>(), Types<ZDebugSpatialEntity, ZSpatialEntity>()},
        {"ZDebugGizmoEntity", TypeOf<ZDebugGizmoEntity>(), Types<ZSpatialEntity>()},
        {"ZDebugVariableEntity", TypeOf<ZDebugVariableEntity>(), {}},
        {"ZFreeCameraControlEditorStyleEntity", TypeOf<ZFreeCameraControlEditorStyleEntity>(), Types<IFreeCameraControl>()},
        {"ZFreeCameraControlEntity", TypeOf<ZFreeCameraControlEntity>(), Types<IFreeCameraControl>()},
        {"ZSelectionForFreeCameraEditorStyleEntity", TypeOf<ZSelectionForFreeCameraEditorStyleEntity>(), {}},
        {"ZActuatorMoveEntity", TypeOf<ZActuatorMoveEntity>(), {}},
        {"ZGetEntity_ToSignal", TypeOf<ZGetEntity_ToSignal>(), {}},
        {"ZGetSpatialEntity_ToSignal", TypeOf<ZGetSpatialEntity_ToSignal>(), {}},
        {"ZLocalGridAspect", TypeOf<ZLocalGridAspect>(), {}},
        {"ZPhysicsWorldEntity", TypeOf<ZPhysicsWorldEntity>(), {}},
        {"ZPrimitiveArrowEntity", TypeOf<ZPrimitiveArrowEntity>(), Types<ZSpatialEntity>()},
        {"ZRenderUIEntity", TypeOf<ZRenderUIEntity>(),
         Types<ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IRenderUIEntity, IRenderDestinationSource, IUIMovie>()},
        {"ZSoundJumpPointAmbience", TypeOf<ZSoundJumpPointAmbience>(), Types<IJumpPointAction>()},
        {"ZSpatialConditionEntity", TypeOf<ZSpatialConditionEntity>(), {}},
        {"ZRenderVideoPlayerEntity", TypeOf<ZRenderVideoPlayerEntity>(),
         Types<ZRenderVideoPlayerBase, ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IRenderVideoPlayerEntity,
               IRenderDestinationSource, ISavableEntity>()},
        {"ZRenderInMemoryVideoPlayerEntity", TypeOf<ZRenderInMemoryVideoPlayerEntity>(),
         Types<ZRenderVideoPlayerBase, ZRenderableEntity, ZBoundedEntity, ZSpatialEntity, IRenderVideoPlayerEntity,
               IRenderDestinationSource, ISavableEntity>()},
    };
    return s_aClasses;
}

// Interfaces that some classes have: a class answers one only when its description lists it.
std::vector<TypeID> Probes() {
    return Types<ZSpatialEntity, ZDebugSpatialEntity, ZRenderableEntity, ZBoundedEntity, IBoolCondition,
                 IBoolConditionListener, IFreeCameraControl, IJumpPointAction, IRenderUIEntity, IUIMovie,
                 IRenderDestinationSource, IRenderVideoPlayerEntity, ZRenderVideoPlayerBase, ISavableEntity,
                 IBoundedPlaneEntity, IGenericMassImpulseReceiver, ITriggerListener>();
}

TEST(GameEntitiesModule, RegistersItsTypesAndItsResourcePointer) {
    ZTestResourceSystem resources;
    ZRuntimeGameEntitiesModule module;
    ASSERT_TRUE(module.Initialize());
    EXPECT_EQ(Classes().size(), 33u); // with ZRenderVideoPlayerBase, the module's 34 classes
    for (const SClassCase& entry : Classes()) EXPECT_NE(GetTypeRegistry()->FindType(entry.m_pName), nullptr) << entry.m_pName;
    for (const char* name :
         {"ZRenderVideoPlayerBase", "IBoundedPlaneEntity", "IFreeCameraControl", "IGenericMassImpulseReceiver",
          "IJumpPointAction", "ITriggerListener", "ESmoothingMode", "ZCameraConeTriggerEntity.EAlignment",
          "ZDebugTextEntity.EHorizontalAlignment", "SRenderVideoPlayerSaveData", "TArray<SColorRGB>"}) {
        EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
    }
    // The video player movie's pointer is one of the manager's global slots.
    const ZString group = ZString::FromCString(ZRuntimeGameEntitiesModule::kResourcePointerGroup);
    EXPECT_EQ(resources.Manager().GetGlobalResourceSlot(group, 0), &GetVideoPlayerMovieResource());
    EXPECT_EQ(resources.Manager().GetGlobalResourceSlot(group, 1), nullptr);
    module.Shutdown();
}

class GameEntityClasses : public testing::Test {
protected:
    void SetUp() override { RegisterGameEntitiesTypes(); }

    ZAuthoringTestWorld m_World;
    ZScopedInputEnvironment m_Input; // the free camera controls parse their maps when made
    ZEntityAuthoring m_Kit;
};

TEST_F(GameEntityClasses, SceneDataMakesEveryClassButTheVideoPlayerBaseWithExactlyItsInterfaces) {
    std::vector<SAuthoredEntityType> types;
    for (const SClassCase& entry : Classes()) {
        types.push_back(m_Kit.AddNativeEntity(ZString::FromCString(entry.m_pName), entry.m_Type));
    }
    const SAuthoredEntityType base = m_Kit.AddNativeEntity("ZRenderVideoPlayerBase"_zs, TypeOf<ZRenderVideoPlayerBase>());
    ASSERT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();
    m_World.Install(m_Kit);

    for (size_t i = 0; i < types.size(); ++i) {
        const SClassCase& entry = Classes()[i];
        ZEntityRef entity = m_World.Spawn(types[i].m_Type);
        ASSERT_FALSE(entity.IsEmpty()) << entry.m_pName;
        EXPECT_NE(entity.QueryInterface(TypeOf<IEntity>()), nullptr) << entry.m_pName;
        EXPECT_NE(entity.QueryInterface(entry.m_Type), nullptr) << entry.m_pName;
        for (const TypeID probe : Probes()) {
            bool listed = probe == entry.m_Type;
            for (const TypeID type : entry.m_aInterfaces) listed = listed || type == probe;
            EXPECT_EQ(entity.QueryInterface(probe) != nullptr, listed) << entry.m_pName << " " << i;
        }
        m_World.Delete(entity);
    }
    // The base of the two video players is never made by itself.
    EXPECT_TRUE(m_World.Spawn(base.m_Type).IsEmpty());
}

} // namespace
