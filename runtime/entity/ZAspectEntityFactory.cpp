#include "runtime/entity/ZAspectEntityFactory.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/entity/ZAspectEntityBlueprintFactory.h"

namespace {

IEntityFactory* InstalledFactory(const ZResourcePtr& pointer) {
    return pointer.GetState() == RESOURCE_STATE_VALID ? static_cast<IEntityFactory*>(pointer.GetRawPointer()) : nullptr;
}

} // namespace

ZAspectEntityFactory::ZAspectEntityFactory(const ZRuntimeResourceID& own, TArray<ZResourcePtr>&& aspectFactories,
                                           ZResourcePtr&& blueprint)
    : m_aAspectFactories(std::move(aspectFactories)), m_pBlueprintResource(std::move(blueprint)), m_ridResource(own) {}

ZAspectEntityFactory::~ZAspectEntityFactory() {
    m_pBlueprintResource.Release();
    m_aAspectFactories.Clear();
}

int32_t ZAspectEntityFactory::Release() {
    DeleteObject(this);
    return 0;
}

void* ZAspectEntityFactory::QueryInterface(TypeID type) {
    if (type == TypeOf<IEntityFactory>() || type == TypeOf<ZAspectEntityFactory>()) return this;
    return nullptr;
}

IEntityBlueprintFactory* ZAspectEntityFactory::GetBlueprintFactory() {
    if (m_pBlueprintResource.GetState() != RESOURCE_STATE_VALID) return nullptr;
    return static_cast<IEntityBlueprintFactory*>(m_pBlueprintResource.GetRawPointer());
}

void ZAspectEntityFactory::PairAspectFactories(ZAspectEntityBlueprintFactory& blueprint,
                                               TArray<IEntityFactory*>& out) const {
    const uint32_t kept = blueprint.GetSubBlueprintCount();
    const uint32_t count = m_aAspectFactories.Size();
    out.Reset();
    out.Resize(kept, nullptr);
    TArray<uint8_t> taken;
    taken.Resize(count, uint8_t(0));
    for (uint32_t k = 0; k < kept; ++k) {
        IEntityBlueprintFactory* aspect = blueprint.GetSubBlueprints()[k];
        const uint32_t source = blueprint.GetAspectSourceIndices()[k];
        IEntityFactory* chosen = nullptr;
        if (source < count && !taken[source]) {
            IEntityFactory* candidate = InstalledFactory(m_aAspectFactories[source]);
            if (candidate != nullptr && candidate->GetBlueprintFactory() == aspect) {
                chosen = candidate;
                taken[source] = 1;
            }
        }
        for (uint32_t j = 0; chosen == nullptr && j < count; ++j) {
            if (taken[j]) continue;
            IEntityFactory* candidate = InstalledFactory(m_aAspectFactories[j]);
            if (candidate != nullptr && candidate->GetBlueprintFactory() == aspect) {
                chosen = candidate;
                taken[j] = 1;
            }
        }
        out[k] = chosen;
    }
}

template <typename TPass>
void ZAspectEntityFactory::ForEachAspect(const ZEntityRef& entity, uint8_t* keepStatus, TPass pass) {
    IEntityBlueprintFactory* installed = GetBlueprintFactory();
    auto* blueprint = installed != nullptr ? static_cast<ZAspectEntityBlueprintFactory*>(
                                                 installed->QueryInterface(TypeOf<ZAspectEntityBlueprintFactory>()))
                                           : nullptr;
    if (blueprint == nullptr || entity.IsEmpty()) return;
    TArray<IEntityFactory*> factories;
    PairAspectFactories(*blueprint, factories);
    for (uint32_t k = 0; k < factories.Size(); ++k) {
        if (factories[k] == nullptr || !blueprint->IsLaidOut(k)) continue;
        uint8_t* status = keepStatus != nullptr ? keepStatus + blueprint->GetFirstEntityIndices()[k] : nullptr;
        pass(factories[k], entity.Offset(blueprint->GetSubEntityOffsets()[k]), status);
    }
}

void ZAspectEntityFactory::ConfigureEntity(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                           uint8_t* keepStatus) {
    ForEachAspect(entity, keepStatus, [&](IEntityFactory* factory, const ZEntityRef& aspect, uint8_t* status) {
        factory->ConfigureEntity(aspect, externalScenes, status);
    });
}

void ZAspectEntityFactory::ConfigureSubEntities(const ZEntityRef& entity, const SExternalSceneMap* externalScenes,
                                                uint8_t* keepStatus) {
    ForEachAspect(entity, keepStatus, [&](IEntityFactory* factory, const ZEntityRef& aspect, uint8_t* status) {
        factory->ConfigureSubEntities(aspect, externalScenes, status);
    });
}
