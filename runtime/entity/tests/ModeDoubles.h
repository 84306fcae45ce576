#pragma once
// Game and engine mode doubles for the tests of the game loop and the game mode manager: each
// logs its operations into a shared log ("game:activate", "engine:frame", ...).
#include <string>
#include <vector>

#include "game/main/gamemodule/IEngineMode.h"
#include "game/main/gamemodule/IGameMode.h"
#include "runtime/core/memory/MemoryManager.h"

struct SModeLog {
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> s_lines;
        return s_lines;
    }
    static void Add(const std::string& line) { Lines().push_back(line); }
};

template <EGameModeId Id, bool MayPauseAnswer = true>
class TGameModeDouble final : public IGameMode {
public:
    static IGameMode* Create() { return NewObject<TGameModeDouble>(); }
    void Activate() override { SModeLog::Add(Name() + ":activate"); }
    void Deactivate() override { SModeLog::Add(Name() + ":deactivate"); }
    void FixedStepUpdate(const SGameUpdateEvent&) override { SModeLog::Add(Name() + ":fixed"); }
    void FrameUpdate(const SGameUpdateEvent&) override { SModeLog::Add(Name() + ":frame"); }
    EGameModeId GetId() override { return Id; }
    bool MayPause() override { return MayPauseAnswer; }
    ~TGameModeDouble() override { SModeLog::Add(Name() + ":deleted"); }

private:
    static std::string Name() { return "game" + std::to_string(int(Id)); }
};

template <EEngineModeId Id>
class TEngineModeDouble final : public IEngineMode {
public:
    static IEngineMode* Create() { return NewObject<TEngineModeDouble>(); }
    void Activate() override { SModeLog::Add(Name() + ":activate"); }
    void Deactivate() override { SModeLog::Add(Name() + ":deactivate"); }
    void FixedStepUpdate(const SGameUpdateEvent&) override { SModeLog::Add(Name() + ":fixed"); }
    void FrameUpdate(const SGameUpdateEvent&) override { SModeLog::Add(Name() + ":frame"); }
    EEngineModeId GetId() override { return Id; }
    ~TEngineModeDouble() override { SModeLog::Add(Name() + ":deleted"); }

private:
    static std::string Name() { return "engine" + std::to_string(int(Id)); }
};
