// The element access of arrays of records larger than TArray's inline storage inlines the
// inline-storage relocation, a path those arrays never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "system/morpheme/ZAMDTake.h"

#include <mutex>

#include "runtime/core/reflection/TypeRegistration.h"

namespace {

constinit STypeNameBuffer s_EventName("ZAMDEvent");
constinit STypeNameBuffer s_TrackName("ZAMDEventTrack");
constinit STypeNameBuffer s_TakeName("ZAMDTake");
constinit TTemplateTypeNameBuffer<1> s_EventArrayName("TArray", TypeOf<ZAMDEvent>());
constinit TTemplateTypeNameBuffer<1> s_TrackArrayName("TArray", TypeOf<ZAMDEventTrack>());

constinit STypeMember s_aEventMembers[] = {
    VANTOR_TYPE_MEMBER(ZAMDEvent, m_nEventID),
    VANTOR_TYPE_MEMBER(ZAMDEvent, m_fStartFraction),
    VANTOR_TYPE_MEMBER(ZAMDEvent, m_fDuration),
    VANTOR_TYPE_MEMBER(ZAMDEvent, m_customData),
};
constinit STypeMember s_aTrackMembers[] = {
    VANTOR_TYPE_MEMBER(ZAMDEventTrack, m_sName),
    VANTOR_TYPE_MEMBER(ZAMDEventTrack, m_events),
};
constinit STypeMember s_aTakeMembers[] = {
    VANTOR_TYPE_MEMBER(ZAMDTake, m_eventTracks),
    VANTOR_TYPE_MEMBER(ZAMDTake, m_customData),
    VANTOR_TYPE_MEMBER(ZAMDTake, m_nSyncTrackIndex),
};

constinit ZClassTypeInfo s_EventType = MakeClassTypeInfo<ZAMDEvent>(s_EventName, s_aEventMembers);
constinit ZClassTypeInfo s_TrackType = MakeClassTypeInfo<ZAMDEventTrack>(s_TrackName, s_aTrackMembers);
constinit ZClassTypeInfo s_TakeType = MakeClassTypeInfo<ZAMDTake>(s_TakeName, s_aTakeMembers);
constinit ZArrayTypeInfo s_EventArrayType = MakeArrayTypeInfo<ZAMDEvent>(s_EventArrayName);
constinit ZArrayTypeInfo s_TrackArrayType = MakeArrayTypeInfo<ZAMDEventTrack>(s_TrackArrayName);

} // namespace

void RegisterAnimationMetadataTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        ZTypeRegistry* registry = GetTypeRegistry();
        registry->RegisterType(&s_EventType);
        registry->RegisterType(&s_EventArrayType);
        registry->RegisterType(&s_TrackType);
        registry->RegisterType(&s_TrackArrayType);
        registry->RegisterType(&s_TakeType);
    });
}
