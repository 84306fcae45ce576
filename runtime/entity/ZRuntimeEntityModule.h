#pragma once
// The engine module "Runtime.Entity". Its start registers the module's reflected types, creates the
// entity system's process-wide managers in a fixed order (game time, activation, named game event,
// game loop with its two frame update registries, game mode, the entity resource installers,
// entity, bool condition, entity singleton, shared value data and VR managers), registers the
// installers with the resource manager and then creates the entity slot table; its shutdown
// destroys them in reverse order and frees the table.
//
// The module also makes the scene context (ZEntitySceneContext) as the entity manager's
// m_pSceneContext, until the game module comes and makes its own, and installs the boot's
// start-scene loader (StartSceneLoader.h); its shutdown removes the loader, unloads a scene still
// loaded and releases the context before the managers go.
//
// The managers live in static storage of the module, one instance each for the process; each is
// also a component of the module, so GetComponent("GameLoopManager") and the module manager's
// FindComponent("Runtime.Entity.GameLoopManager", ...) answer the one instance.
#include <cstdint>

#include "runtime/core/module/ZSimpleModuleBase.h"

class ZEntitySceneContext;

// The speaker indicator of subtitles: which mark a subtitle line shows for its speaker (0 to 10;
// names by ZRuntimeEntityModule::GetSubtitleSpeakerIndicatorName). Registered by the module.
enum ESubtitleSpeakerIndicatorType : int32_t {};

class ZRuntimeEntityModule final : public ZSimpleModuleBase {
public:
    ZRuntimeEntityModule();

    // The base initialisation (which calls RegisterComponents), then the entity slot table with its
    // first page.
    bool Initialize() override;
    // The managers in reverse order of creation, then the slot table.
    void Shutdown() override;
    void RegisterComponents() override;

    // The names of the eleven values of ESubtitleSpeakerIndicatorType (0 to 10).
    static const char* GetSubtitleSpeakerIndicatorName(int32_t value);

    // The scene context the module made (null when another existed, or after the shutdown).
    ZEntitySceneContext* GetSceneContext() const { return m_pSceneContext; }

private:
    ZEntitySceneContext* m_pSceneContext = nullptr;
};
