#include "runtime/render/ZRenderableEntity.h"

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"

namespace {

const SInterfaceTableEntry s_aInterfaces[] = {{TypeOf<ZRenderableEntity>(), 0},
                                              {TypeOf<ZBoundedEntity>(), 0},
                                              {TypeOf<ZSpatialEntity>(), 0},
                                              {TypeOf<IEntity>(), 0},
                                              {nullptr, 0}};

constinit STypeNameBuffer s_RenderableName("ZRenderableEntity");
ZClassTypeInfo s_RenderableType;
constinit TTemplateTypeNameBuffer<1> s_RefArrayName("TArray", TypeOf<TEntityRef<ZRenderableEntity>>());
ZArrayTypeInfo s_RefArrayType = MakeArrayTypeInfo<TEntityRef<ZRenderableEntity>>(s_RefArrayName);

} // namespace

ZVariantRef ZRenderableEntity::GetTypedSelf() { return ZVariantRef(TypeOf<ZRenderableEntity>(), this); }

void* ZRenderableEntity::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

void ZRenderableEntity::Init() {
    ZBoundedEntity::Init();
    m_bRegisteredWithRenderGraph = true;
}

void ZRenderableEntity::MarkRenderStateChanged(uint32_t bits) {
    m_nRenderStateChanges |= bits;
    ++m_nRenderStateChangeCount;
}

uint32_t ZRenderableEntity::TakeRenderStateChanges() {
    const uint32_t bits = m_nRenderStateChanges;
    m_nRenderStateChanges = 0;
    return bits;
}

bool IsRenderableEntityVisible(const ZRenderableEntity* entity) { return entity != nullptr && entity->m_bVisibleInLastPass; }

void RegisterRenderableEntityTypes() {
    static const bool s_bDescribed = [] {
        static const STypeConstructor s_aConstructors[] = {MakeEntityConstructor<ZRenderableEntity>()};
        static const STypeBase s_aBases[] = {{TypeOf<ZBoundedEntity>(), 0}};
        static const STypeBase s_aInterfaces[] = {{TypeOf<ZRenderableEntity>(), 0},
                                                  {TypeOf<ZBoundedEntity>(), 0},
                                                  {TypeOf<ZSpatialEntity>(), 0},
                                                  {TypeOf<IEntity>(), 0}};
        DescribeEntityClass<ZRenderableEntity>(s_RenderableType, s_RenderableName,
                                               {nullptr, 0, s_aConstructors, 1, s_aBases, 1, s_aInterfaces, 4, nullptr, 0});
        return true;
    }();
    (void)s_bDescribed;
    RegisterEntityModuleTypes();
    RegisterTypesOnce({&s_RenderableType});
    RegisterEntityRefType<ZRenderableEntity>();
    RegisterTypesOnce({&s_RefArrayType});
}
