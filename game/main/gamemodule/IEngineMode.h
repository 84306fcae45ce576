#pragma once
// An engine mode: how many players the engine runs for (single player, split screen,
// multiplayer). The game mode manager of the entity system owns the current one, creates it
// through a factory registered under its id and forwards the per-frame and fixed-step updates.
//
// Operations in slot order: activate, deactivate, fixed-step update, per-frame update, id query.
// Modes are made by their factories from the memory manager (NewObject) and deleted with
// DeleteObject.
#include <cstdint>

struct SGameUpdateEvent;

enum EEngineModeId : int32_t {
    eEngineModeId_None = -1,
    eEngineModeId_SinglePlayer = 0, // ZEngineModeSinglePlayer, "singleplayer"
    eEngineModeId_SplitScreen = 1,  // ZEngineModeSplitScreen, "splitscreen"
    eEngineModeId_MultiPlayer = 2,  // ZEngineModeMultiPlayer, "multiplayer"
};

class IEngineMode {
public:
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void FixedStepUpdate(const SGameUpdateEvent& event) = 0;
    virtual void FrameUpdate(const SGameUpdateEvent& event) = 0;
    virtual EEngineModeId GetId() = 0;
    virtual ~IEngineMode() = default;
};

// A factory: a plain function returning a new mode object, registered under its id when the
// application starts.
using EngineModeFactory = IEngineMode* (*)();
