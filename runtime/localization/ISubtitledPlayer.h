#pragma once
// ISubtitledPlayer: what the subtitle manager asks of the player it follows (a video player, a
// dialogue line being spoken). An interface of its own, not a component interface; its operations
// in slot order after the destructor: playing, playback time, a name and a value of the player's own,
// source id, resource, the notification that the manager took its subtitles, two 16-byte values and a
// flag that the manager passes through unchanged. The manager uses all but the name and the value.
#include <cstdint>

#include "runtime/resource/ZResourcePtr.h"

// A 16-byte value a player hands the manager to pass on to the UI.
struct SSubtitleValue {
    uint64_t m_nFirst = 0;
    uint64_t m_nSecond = 0;
    bool operator==(const SSubtitleValue& other) const = default;
};
static_assert(sizeof(SSubtitleValue) == 16);

class ISubtitledPlayer {
public:
    virtual ~ISubtitledPlayer() = default;
    virtual bool IsSubtitledPlayerPlaying() = 0;
    // Seconds into the player's subtitles.
    virtual float GetSubtitlePlaybackTime() = 0;
    virtual const char* GetSubtitledPlayerName() = 0;
    virtual float GetSubtitledPlayerValue() = 0;
    // Tells a new speaker or dialogue from the same one.
    virtual uint64_t GetSubtitleSourceId() = 0;
    virtual const ZResourcePtr& GetSubtitleResource() = 0;
    virtual void OnSubtitlesTaken() = 0;
    virtual SSubtitleValue GetSubtitleValueA() = 0;
    virtual SSubtitleValue GetSubtitleValueB() = 0;
    virtual bool GetSubtitleFlag() = 0;
};
