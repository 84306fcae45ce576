#include "runtime/sequence/ZSequenceEntity.h"

#include <mutex>

#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"

ZSequenceEntity::~ZSequenceEntity() = default;

void* ZSequenceEntity::QueryInterface(TypeID type) {
    if (type == TypeOf<ZSequenceEntity>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

void ZSequenceEntity::Stop() { Stop(false); }

void ZSequenceEntity::Play() { m_bPlaying = true; }

void ZSequenceEntity::Stop(bool requestedByAnimatable) {
    if (!m_bPlaying) return;
    m_bPlaying = false;
    m_StoppedEvent.Invoke(this, requestedByAnimatable);
}

namespace {

constinit STypeNameBuffer s_SequenceName("ZSequenceEntity");
ZClassTypeInfo s_SequenceType;

} // namespace

void RegisterSequenceTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZSequenceEntity>()};
        static const STypeBase s_aBases[] = {{TypeOf<ZEntityImpl>(), 0}};
        static const STypeBase s_aInterfaces[] = {{TypeOf<ZSequenceEntity>(), 0}, {TypeOf<IEntity>(), 0}};
        DescribeEntityClass<ZSequenceEntity>(s_SequenceType, s_SequenceName,
                                             {nullptr, 0, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 2, nullptr, 0});
    });
    RegisterEntityModuleTypes();
    RegisterTypesOnce({&s_SequenceType});
}
