#include "runtime/render/RenderSources.h"

#include "runtime/core/containers/TArray.h"
#include "runtime/render/ZRenderableEntity.h"

namespace {

struct SSource {
    ZEntityRef m_Entity;
    ZDelegate<bool()> m_IsActive;
};

TArray<SSource>& Sources() {
    static TArray<SSource> s_Sources;
    return s_Sources;
}

} // namespace

void AddRenderDestinationSource(const ZEntityRef& source, const ZDelegate<bool()>& isActive) {
    for (const SSource& listed : Sources()) {
        if (listed.m_Entity == source) return;
    }
    Sources().PushBack(SSource{source, isActive});
}

void RemoveRenderDestinationSource(const ZEntityRef& source) {
    TArray<SSource>& sources = Sources();
    for (uint32_t i = 0; i < sources.Size(); ++i) {
        if (sources[i].m_Entity == source) {
            sources.EraseAt(sources.Data() + i);
            return;
        }
    }
}

ZEntityRef FindActiveRenderSourceEntity() {
    for (const SSource& source : Sources()) {
        const ZRenderableEntity* renderable = source.m_Entity.QueryInterface<ZRenderableEntity>();
        if (renderable == nullptr || !renderable->IsVisible()) continue;
        if (source.m_IsActive()) return source.m_Entity;
    }
    return ZEntityRef();
}

ZVideoPlaybackStatus& GetVideoPlaybackStatus() {
    static ZVideoPlaybackStatus s_Status;
    return s_Status;
}
