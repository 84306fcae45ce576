#pragma once
// ZSubtitleManager: follows one subtitled player and decides, frame by frame, which subtitle line is
// shown and how it is decorated; the UI listens to its events and draws the text.
//
// States: 0 idle (the timer counts the time since the last line went away), 1 showing (the timer
// counts down the least time a line stays, 1 s), 2 ending, 3 gap (0.15 s between lines). A line
// stays at least 1 s; when it is replaced or its time runs out it disappears, and the next line
// shows 0.15 s later. A line handed to listeners is decorated: "... " appended when it continues a
// passage (not its first line), then "- " when another speaker follows closely; a line that starts
// more than 3.1 s after the previous one went, or one from another source, begins a new passage.
//
// The module registers Update as a frame update (priority 20, always) with the frame's real-time
// step, so subtitles run on while the game is paused or its time scaled. The options layer sets
// m_bEnabled (and, when it switches subtitles off, empties the displayed and pending records) and
// m_bSubtitleUIOption; the scene context calls Reset when a scene is unloaded. Main thread only.
#include <cstdint>

#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/SGameUpdateEvent.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/localization/ISubtitledPlayer.h"
#include "runtime/localization/SSubtitleLines.h"

// The unit the manager shows and hands to its listeners.
struct SSubtitleRecord {
    ZResourcePtr m_pResource; // the player's resource, counted
    int32_t m_nLineIndex = -1;
    ZString m_sSpeaker;
    ZString m_sText;          // decorated in the copies handed to listeners
    uint64_t m_nSourceId = 0;
    SSubtitleValue m_Value8;
    SSubtitleValue m_Value9;
    bool m_bFlag = false;
};

class ZSubtitleManager final : public TProcessComponent<ZSubtitleManager> {
public:
    enum EState : int32_t { STATE_IDLE = 0, STATE_SHOWING = 1, STATE_ENDING = 2, STATE_GAP = 3 };
    static constexpr float kLeastShowTime = 1.0f;
    static constexpr float kGapTime = 0.15f;
    static constexpr float kPassageGap = 3.1f;

    ZSubtitleManager();
    ~ZSubtitleManager() override = default;

    // Follows the player with the lines of the markup (fresh) and tells the player.
    void SetPlayer(ISubtitledPlayer* player, const ZString& markup);
    // Only for the player followed: no player, no lines, nothing pending; the displayed line ends
    // through the normal states.
    void RemovePlayer(ISubtitledPlayer* player);
    // Everything back to the start, no event raised.
    void Reset();
    // One frame of dt seconds.
    void Update(float dt);
    // Update with the frame's real-time step.
    void FrameUpdate(const SGameUpdateEvent& event);

    ISubtitledPlayer* GetPlayer() const { return m_pPlayer; }
    const SSubtitleLines& GetLines() const { return m_Lines; }
    const SSubtitleRecord& GetDisplayed() const { return m_Displayed; }
    const SSubtitleRecord& GetPending() const { return m_Pending; }
    int32_t GetState() const { return m_eState; }
    float GetTimer() const { return m_fTimer; }
    bool HasEllipsis() const { return m_bEllipsis; }
    bool HasDash() const { return m_bDash; }

    // Listeners receive the (decorated copy of the) line shown, or the empty record when a line goes.
    ZEvent<void(const SSubtitleRecord*)>& GetLineChangedEvent() { return m_LineChanged; }
    // Listeners receive two int32: the state before and after a step.
    ZEvent<void(const int32_t*)>& GetStateChangedEvent() { return m_StateChanged; }

    // Set by the options layer.
    bool m_bEnabled = true;
    bool m_bSubtitleUIOption = false;
    // The options layer empties both when subtitles are switched off.
    void ClearRecords();

private:
    void TakeLine(const SSubtitleLine& line);
    void Advance();
    void Show();
    float PlayerTime() const;

    ISubtitledPlayer* m_pPlayer = nullptr;
    uint64_t m_nLastSourceId = 0;
    SSubtitleLines m_Lines;
    ZEvent<void(const SSubtitleRecord*)> m_LineChanged;
    SSubtitleRecord m_Displayed;
    SSubtitleRecord m_Pending;
    bool m_bEllipsis = false;
    bool m_bDash = false;
    ZEvent<void(const int32_t*)> m_StateChanged;
    int32_t m_eState = STATE_IDLE;
    float m_fTimer = 0.0f;
};
