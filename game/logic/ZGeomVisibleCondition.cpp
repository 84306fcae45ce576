#include "game/logic/ZGeomVisibleCondition.h"

#include "game/logic/LogicClassBuilder.h"

// ---- ZGeomVisibleCondition ------------------------------------------------------------------------

ZGeomVisibleCondition::~ZGeomVisibleCondition() {
    StopWatching();
    if (ZValueEntityManager* manager = ZValueEntityManager::GetInstance()) {
        manager->EraseChanged(ZValueEntityManager::FAMILY_BOOL, GetEntityRefDirect());
    }
}

void ZGeomVisibleCondition::Activate(uint32_t priority) {
    ZEntityImpl::Activate(priority);
    ZValueEntityManager* manager = ZValueEntityManager::GetInstance();
    if (manager != nullptr && !m_bWatching) {
        const ValueWatchDelegate listener(this, &ZGeomVisibleCondition::OnWatchChanged);
        for (const TEntityRef<ZRenderableEntity>& renderable : m_aRenderables) {
            if (renderable) manager->AddWatch(renderable.GetEntityRef(), renderable.GetRawPointer(), listener);
        }
        m_bWatching = true;
    }
    Recompute();
}

void ZGeomVisibleCondition::Deactivate(uint32_t priority) {
    ZEntityImpl::Deactivate(priority);
    StopWatching();
}

void ZGeomVisibleCondition::StopWatching() {
    if (!m_bWatching) return;
    m_bWatching = false;
    ZValueEntityManager* manager = ZValueEntityManager::GetInstance();
    if (manager == nullptr) return;
    const ValueWatchDelegate listener(this, &ZGeomVisibleCondition::OnWatchChanged);
    for (const TEntityRef<ZRenderableEntity>& renderable : m_aRenderables) {
        if (renderable) manager->RemoveWatch(renderable.GetEntityRef(), listener);
    }
}

void ZGeomVisibleCondition::SetAndPublish(bool value) {
    if (value == m_bValue) return;
    m_bValue = value;
    PublishBool(*this, this, &m_bValue, false, false);
}

void ZGeomVisibleCondition::Recompute() {
    bool visible = false;
    for (const TEntityRef<ZRenderableEntity>& renderable : m_aRenderables) {
        if (renderable && ZValueEntityManager::IsRoomVisibleNow(renderable->GetRoomIndex())) {
            visible = true;
            break;
        }
    }
    SetAndPublish(visible);
}

void ZGeomVisibleCondition::OnWatchChanged(const SValueWatchEntry& entry) {
    if (!ZValueEntityManager::IsRoomVisibleNow(entry.m_nRoomIndex)) {
        Recompute();
    } else if (!m_bValue) {
        SetAndPublish(true);
    }
}

// ---- ZSceneStructureCondition ---------------------------------------------------------------------

ZSceneStructureCondition::~ZSceneStructureCondition() { m_Link.Unsubscribe(*this, this); }

TEntityRef<IBoolCondition> ZSceneStructureCondition::FindSource() {
    const ZEntityRef self = GetEntityRef();
    ZEntityRef current = self;
    for (uint32_t i = 0; i < kMaxParents; ++i) {
        const int64_t toParent = current.GetEntityType()->m_nLogicalParentOffset;
        if (toParent == 0) break;
        current = current.Offset(toParent);
        if (current == self) break;
        TEntityRef<IBoolCondition> candidate(current);
        if (candidate) return candidate;
    }
    return TEntityRef<IBoolCondition>();
}

void ZSceneStructureCondition::PostInit() {
    ZEntityImpl::PostInit();
    m_rSource = FindSource();
    m_Link.Subscribe(m_rSource, *this, this);
    Handle(m_rSource ? m_rSource->GetValue() : false);
}

void ZSceneStructureCondition::Deinit() {
    ZEntityImpl::Deinit();
    m_Link.Unsubscribe(*this, this);
}

bool ZSceneStructureCondition::GetValue() {
    ZReentryGuard guard(m_bReading);
    if (!guard.Entered() || !m_rSource) return false;
    return m_rSource->GetValue();
}

bool ZSceneStructureCondition::GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) {
    return AppendDependency(m_rSource, dependencies);
}

void ZSceneStructureCondition::Handle(bool value) {
    ZReentryGuard guard(m_bHandling);
    if (!guard.Entered()) return;
    if (m_rSource) value = GetValue();
    if (MaySignalValueOutputs(*this, m_bSignalsInEditMode)) SignalBoolOutputs(*this, &value);
    if (m_rSource) value = GetValue();
    NotifyBoolListeners(*this, this, value);
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_GeomName("ZGeomVisibleCondition");
constinit STypeNameBuffer s_StructureName("ZSceneStructureCondition");

} // namespace

void DescribeSceneConditionTypes(TArray<ZTypeInfo*>& out) {
    using G = ZGeomVisibleCondition;
    out.PushBack(TLogicClass<G>(s_GeomName)
                     .Implements<IBoolCondition>()
                     .Property<&G::m_aRenderables>("m_aRenderables", 2)
                     .Property<&G::m_bValue>("m_bValue", 1)
                     .Done());
    using S = ZSceneStructureCondition;
    out.PushBack(TLogicClass<S>(s_StructureName)
                     .Implements<IBoolCondition>()
                     .Implements<IBoolConditionListener>()
                     .Property<&S::m_bSignalsInEditMode>("m_bSignalsInEditMode", 1)
                     .Property<&S::m_bFireOnLevelStart>("m_bFireOnLevelStart", 1)
                     .Done());
}
