#include "runtime/animation/BoneAnimatorTypes.h"

#include <mutex>

#include "runtime/animation/IBoneAnimator.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"

namespace {

constinit STypeNameBuffer s_BoneAnimatorName("IBoneAnimator");
ZClassTypeInfo s_BoneAnimatorType;

} // namespace

void RegisterBoneAnimatorTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { DescribeEntityInterface<IBoneAnimator>(s_BoneAnimatorType, s_BoneAnimatorName); });
    RegisterTypesOnce({&s_BoneAnimatorType});
    RegisterEntityRefType<IBoneAnimator>();
}
