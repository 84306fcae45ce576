#pragma once
// The input layer's SDL2 back end (the default one).
//
// Game controllers and joysticks come from SDL's joystick subsystem: a pad SDL reads in its
// standard controller layout is a standard pad (or, for the one maker's four pads, a pad of its
// records); any other is a generic joystick. The layer takes the pads' state itself once a frame
// (Update, on the main thread): SDL is told neither to update them from its event pump nor to
// queue their events, and the layer notices pads that came or went by comparing SDL's list with
// its own. A pad's identity for the instance identifier is SDL's joystick GUID (bus, vendor,
// product, version and name) and its serial number when it has one.
//
// Keys and mouse events are taken as SDL delivers them, through an event watch: the window
// layer's desktop event pump produces them on its thread (and tests push them with
// SDL_PushEvent). Without a desktop nobody reads SDL's event queue, so Update empties it of the
// key and mouse events the watch has already seen.
//
// Start initialises SDL's joystick and game controller subsystems (with SDL's signal handlers
// off: the program has its own); a start that fails leaves the layer without devices.
#include <map>
#include <mutex>
#include <set>

#include "platform/input/InputBackEndCommon.h"

struct _SDL_Joystick;
struct _SDL_GameController;
union SDL_Event;

namespace platform {

class SdlInputBackEnd final : public InputBackEndCommon {
public:
    SdlInputBackEnd() = default;
    ~SdlInputBackEnd() override;

    bool Start() override;
    void Stop() override;
    bool IsStarted() const override;
    void Update() override;

protected:
    bool ReadPadSnapshot(int32_t sourceId, SPadSnapshot& out) override;
    int32_t RumblePad(int32_t sourceId, uint16_t low, uint16_t high) override;

private:
    struct SOpenPad {
        _SDL_Joystick* m_pJoystick = nullptr;
        _SDL_GameController* m_pController = nullptr;
    };

    static int OnEvent(void* self, SDL_Event* event);
    void HandleEvent(const SDL_Event& event);
    // Opens the pads SDL lists that the table lacks and drops those it no longer lists (pad lock
    // held).
    void Refresh();
    void ClosePad(int32_t instance);

    mutable std::mutex m_StartLock;
    bool m_bStarted = false;
    std::map<int32_t, SOpenPad> m_OpenPads;  // by SDL instance id (pad lock)
    std::set<int32_t> m_FailedPads;           // SDL would not open them (pad lock)
};

// The process's SDL2 back end (never destroyed).
SdlInputBackEnd* GetSdlInputBackEnd();

} // namespace platform
