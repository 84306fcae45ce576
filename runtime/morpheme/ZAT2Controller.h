#pragma once
// ZAT2Controller: a tool-side entity for authoring animation metadata on a character. It previews
// animation events on the character's event consumers (with extra data built from a type name and
// member values), and derives footstep markers from a clip by tracking the character's two toe
// bones: a toe that rests and then lifts marks a step where it leaves the ground.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/math/float4.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TEntityRef.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/morpheme/AnimationResourceRecords.h"
#include "runtime/render/ZLinkedEntity.h"

class ZTypeInfo;

class ZAT2Controller : public ZEntityImpl {
public:
    static constexpr uint32_t kPreviewEventPin = 0x69D7352F;  // "PreviewEvent"
    static constexpr uint32_t kCalcFootstepsPin = 0x67D46622; // "CalcFootsteps"
    static constexpr int32_t kUpdatePriority = 104;

    // ZAT2Controller.EFoot
    enum EFoot : int32_t {
        FOOT_LEFT = 0,  // "L_Toe0"
        FOOT_RIGHT = 1, // "R_Toe0"
    };
    // ZAT2Controller.EFootstepsMovementType (values 0 to 3): the planted-foot tolerance.
    enum EFootstepsMovementType : int32_t {
        MOVEMENT_DEFAULT = 0,
        MOVEMENT_1 = 1,
        MOVEMENT_2 = 2,
        MOVEMENT_3 = 3,
    };

    struct SGeneratedFootstepEvent {
        EFoot m_eFoot = FOOT_LEFT;
        float m_fFrame = 0.0f; // in the clip's frames

        bool operator==(const SGeneratedFootstepEvent& other) const { return m_eFoot == other.m_eFoot && m_fFrame == other.m_fFrame; }
    };

    struct SEventPreviewInfo {
        int32_t m_nEventID = 0;
        ZString m_sConsumerID;
        float m_fDuration = 0.0f; // seconds; 0: one frame
        ZString m_sExtraDataTypeName;
        TMap<ZString, ZVariant> m_extraDataProperties;

        bool operator==(const SEventPreviewInfo& other) const;
    };

    explicit ZAT2Controller(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZAT2Controller() override;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZAT2Controller>(), this); }
    void* QueryInterface(TypeID type) override;
    void Init() override;

    // Makes the footsteps of the clip; true when it made them.
    bool GenerateFootsteps();
    void FrameUpdate(const SGameUpdateEvent& event);

    void OnPreviewEventPin(const SEventPreviewInfo& info);
    void OnCalcFootstepsPin();
    void OnAnimationResourceChanged();
    void OnDisplayFootstepsChanged();
    void OnLoadingChanged();
    void OnFootstepSettingsChanged();

    uint32_t GetPreviewCount() const { return m_aPreviews.Size(); }
    // The toe positions per frame, metres: in trajectory space (root motion applied) and in
    // character space.
    const TArray<float4>& GetToeTrajectory(EFoot foot) const { return m_aToes[foot].m_aTrajectory; }
    const TArray<float4>& GetToeCharacter(EFoot foot) const { return m_aToes[foot].m_aCharacter; }
    // Step 5 and 6 of the generation on given trajectory-space positions (for tests): the footsteps
    // of one toe inserted in frame order, and the even spreading of a looping clip's footsteps.
    static void DetectFootsteps(const TArray<float4>& positions, EFoot foot, int32_t movementType,
                                TArray<SGeneratedFootstepEvent>& footsteps);
    static void SpreadLoopingFootsteps(TArray<SGeneratedFootstepEvent>& footsteps, uint32_t frameCount);

    static TypeID StaticTypeID() { return TypeOf<ZAT2Controller>(); }

    TEntityRef<ZLinkedEntity> m_pCharacter;
    TResourcePtr<SAnimationResource> m_animationResourceID;
    TArray<SGeneratedFootstepEvent> m_footsteps;
    bool m_bDisplayFootsteps = false;
    bool m_bAnimationResourceLoading = false;
    int32_t m_nCurrentFrame = 0;
    EFootstepsMovementType m_nFootstepsMovementType = MOVEMENT_DEFAULT;
    bool m_bFootstepsLooping = false;

private:
    struct SPreview {
        SEventPreviewInfo m_Info;
        int64_t m_nStart = 0;
        int64_t m_nEnd = 0;
        const ZTypeInfo* m_pDataType = nullptr;
        void* m_pData = nullptr; // null until the first update made it (or when there is none)
        bool m_bPrepared = false;
    };
    struct SToePath {
        TArray<float4> m_aTrajectory;
        TArray<float4> m_aCharacter;
    };

    void ClearFootsteps();
    void PrepareData(SPreview& preview);
    static void DestroyData(SPreview& preview);

    TArray<SPreview*> m_aPreviews;
    THashMap<int32_t, ZResourcePtr> m_mapHeldResources;
    SToePath m_aToes[2];
    bool m_bRegistered = false;
};
