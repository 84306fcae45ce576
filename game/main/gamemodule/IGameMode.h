#pragma once
// A game mode: the rules the game is played by (normal, sniper, versus). The game mode manager of
// the entity system owns the current one, creates it through a factory registered under its id
// and forwards the per-frame and fixed-step updates to it; the game loop manager asks it whether
// the game may pause.
//
// Operations in slot order: activate, deactivate, fixed-step update, per-frame update, id query,
// may-pause query. Activating a mode that is already active deactivates it first. Modes are made
// by their factories from the memory manager (NewObject) and deleted with DeleteObject.
#include <cstdint>

struct SGameUpdateEvent;

enum EGameModeId : int32_t {
    eGameModeId_None = -1,
    eGameModeId_Normal = 0, // ZGameModeNormal, "normal"
    eGameModeId_Sniper = 1, // ZGameModeSniper, "sniper"
    eGameModeId_Versus = 2, // ZGameModeVersus, "versus"
};

class IGameMode {
public:
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual void FixedStepUpdate(const SGameUpdateEvent& event) = 0;
    virtual void FrameUpdate(const SGameUpdateEvent& event) = 0;
    virtual EGameModeId GetId() = 0;
    // Whether pause requests may pause the game (the normal mode answers true).
    virtual bool MayPause() = 0;
    virtual ~IGameMode() = default;
};

// A factory: a plain function returning a new mode object, registered under its id when the
// application starts.
using GameModeFactory = IGameMode* (*)();
