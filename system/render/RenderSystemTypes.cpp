// The reflected type of "System.Render".
#include "runtime/core/reflection/TypeRegistration.h"
#include "system/render/SGBufferSample.h"

namespace {

constinit STypeNameBuffer s_SampleName("SGBufferSample");
constinit STypeMember s_aSampleMembers[] = {
    VANTOR_TYPE_MEMBER(SGBufferSample, normal),       VANTOR_TYPE_MEMBER(SGBufferSample, diffuse),
    VANTOR_TYPE_MEMBER(SGBufferSample, specular),     VANTOR_TYPE_MEMBER(SGBufferSample, accumulatedLight),
    VANTOR_TYPE_MEMBER(SGBufferSample, glossiness),   VANTOR_TYPE_MEMBER(SGBufferSample, translucency),
    VANTOR_TYPE_MEMBER(SGBufferSample, ao),           VANTOR_TYPE_MEMBER(SGBufferSample, shadingModel),
};
constinit ZClassTypeInfo s_SampleType = MakeClassTypeInfo<SGBufferSample>(s_SampleName, s_aSampleMembers);

} // namespace

void RegisterRenderSystemTypes() { GetTypeRegistry()->RegisterType(&s_SampleType); }
