#pragma once
// Bool conditions that take their value from the scene:
//   ZGeomVisibleCondition     true while at least one of its renderable entities stands in a room
//                             that the renderer sees; it watches them (through the value entity
//                             manager's watch list) between activation and deactivation
//   ZSceneStructureCondition  follows the bool condition of the nearest enclosing entity (up the
//                             chain of logical parents) and repeats it on its outputs and listeners
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "game/logic/ZValueEntityManager.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/render/ZRenderableEntity.h"

class ZGeomVisibleCondition : public ZEntityImpl, public IBoolCondition {
    VANTOR_LOGIC_ENTITY(ZGeomVisibleCondition)
public:
    explicit ZGeomVisibleCondition(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZGeomVisibleCondition() override;

    int32_t GetActivationPriority() override { return 28; }
    void Activate(uint32_t priority) override;
    void Deactivate(uint32_t priority) override;

    bool GetValue() override { return m_bValue; }
    void ReadValue(bool& value) override { value = m_bValue; }
    void WriteValue(const bool& value) override { m_bValue = value; }

    // The value entity manager's call: one watched entity's visibility changed.
    void OnWatchChanged(const SValueWatchEntry& entry);
    bool IsWatching() const { return m_bWatching; }

    TArray<TEntityRef<ZRenderableEntity>> m_aRenderables;
    bool m_bValue = false;

private:
    void Recompute();
    void SetAndPublish(bool value);
    void StopWatching();

    bool m_bWatching = false;
};

class ZSceneStructureCondition : public ZEntityImpl, public IBoolCondition, public IBoolConditionListener {
    VANTOR_LOGIC_ENTITY(ZSceneStructureCondition)
public:
    // Logical parents walked at most (a chain longer than a scene can be is cut).
    static constexpr uint32_t kMaxParents = 256;

    explicit ZSceneStructureCondition(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZSceneStructureCondition() override;

    void PostInit() override;
    void Deinit() override;

    bool GetValue() override;
    bool GetDependencies(TArray<TEntityRef<IBoolCondition>>& dependencies) override;
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}
    void OnConditionChanged(const TEntityRef<IBoolCondition>&, bool value) override { Handle(value); }

    const TEntityRef<IBoolCondition>& GetSource() const { return m_rSource; }

    bool m_bSignalsInEditMode = false;
    bool m_bFireOnLevelStart = false; // declared; no effect

private:
    TEntityRef<IBoolCondition> FindSource();
    void Handle(bool value);

    TEntityRef<IBoolCondition> m_rSource;
    ZBoolSourceLink m_Link;
    bool m_bHandling = false;
    bool m_bReading = false;
};

void DescribeSceneConditionTypes(TArray<ZTypeInfo*>& out);
