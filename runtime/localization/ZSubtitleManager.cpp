// Moving line lists inlines TArray's inline-storage relocation, a path that arrays of elements
// larger than the inline storage never take; g++ warns about its bounds all the same.
#pragma GCC diagnostic ignored "-Warray-bounds"

#include "runtime/localization/ZSubtitleManager.h"

ZSubtitleManager::ZSubtitleManager() = default;

void ZSubtitleManager::SetPlayer(ISubtitledPlayer* player, const ZString& markup) {
    m_Lines = ParseSubtitleMarkup(markup);
    m_pPlayer = player;
    if (player != nullptr) player->OnSubtitlesTaken();
}

void ZSubtitleManager::RemovePlayer(ISubtitledPlayer* player) {
    if (player == nullptr || player != m_pPlayer) return;
    m_pPlayer = nullptr;
    m_Lines = SSubtitleLines();
    m_Pending = SSubtitleRecord();
}

void ZSubtitleManager::Reset() {
    m_pPlayer = nullptr;
    m_nLastSourceId = 0;
    m_Lines = SSubtitleLines();
    m_Pending = SSubtitleRecord();
    m_Displayed = SSubtitleRecord();
    m_bEllipsis = false;
    m_bDash = false;
    m_eState = STATE_IDLE;
    m_fTimer = 0.0f;
}

void ZSubtitleManager::ClearRecords() {
    m_Displayed = SSubtitleRecord();
    m_Pending = SSubtitleRecord();
}

float ZSubtitleManager::PlayerTime() const { return m_pPlayer != nullptr ? m_pPlayer->GetSubtitlePlaybackTime() : 0.0f; }

void ZSubtitleManager::FrameUpdate(const SGameUpdateEvent& event) { Update(float(double(event.m_nRealTimeDelta) / 1048576.0)); }

void ZSubtitleManager::TakeLine(const SSubtitleLine& line) {
    m_Pending.m_nLineIndex = line.m_nIndex;
    m_Pending.m_sSpeaker = line.m_sSpeaker;
    m_Pending.m_sText = line.m_sText;
    if (m_pPlayer != nullptr && m_pPlayer->IsSubtitledPlayerPlaying()) {
        m_Pending.m_pResource = m_pPlayer->GetSubtitleResource();
        m_Pending.m_nSourceId = m_pPlayer->GetSubtitleSourceId();
        m_Pending.m_Value8 = m_pPlayer->GetSubtitleValueA();
        m_Pending.m_Value9 = m_pPlayer->GetSubtitleValueB();
        m_Pending.m_bFlag = m_pPlayer->GetSubtitleFlag();
    } else {
        m_Pending.m_pResource = ZResourcePtr();
        m_Pending.m_nSourceId = 0;
        m_Pending.m_Value8 = SSubtitleValue();
        m_Pending.m_Value9 = SSubtitleValue();
        m_Pending.m_bFlag = false;
    }
}

void ZSubtitleManager::Update(float dt) {
    switch (m_eState) {
    case STATE_IDLE: {
        m_fTimer += dt;
        if (m_pPlayer == nullptr || !m_bEnabled) return;
        const SSubtitleLine line = m_Lines.LineAt(PlayerTime());
        if (line.m_sText.IsEmpty()) return;
        TakeLine(line);
        Advance();
        return;
    }
    case STATE_SHOWING: {
        m_fTimer -= dt;
        if (m_pPlayer == nullptr) {
            m_Pending = SSubtitleRecord();
            Advance();
            return;
        }
        const SSubtitleLine line = m_Lines.LineAt(PlayerTime());
        if (!m_bEnabled || line.m_sText == m_Displayed.m_sText) return;
        TakeLine(line);
        Advance();
        return;
    }
    case STATE_ENDING:
        m_fTimer -= dt;
        if (m_Displayed.m_sText.IsEmpty() || m_fTimer <= 0.0f) Advance();
        return;
    case STATE_GAP:
        m_fTimer -= dt;
        if (m_fTimer <= 0.0f) Advance();
        return;
    default: return;
    }
}

void ZSubtitleManager::Advance() {
    bool again = true;
    while (again) {
        again = false;
        const int32_t before = m_eState;
        switch (m_eState) {
        case STATE_IDLE:
            if (!m_Pending.m_sText.IsEmpty() && m_bEnabled) Show();
            break;
        case STATE_SHOWING:
            m_eState = STATE_ENDING;
            again = m_Displayed.m_sText.IsEmpty() || m_fTimer <= 0.0f;
            break;
        case STATE_ENDING: {
            m_eState = STATE_GAP;
            m_fTimer = kGapTime;
            m_Displayed = SSubtitleRecord();
            const SSubtitleRecord copy = m_Displayed;
            m_LineChanged.Invoke(&copy);
            break;
        }
        case STATE_GAP:
            if (!m_Pending.m_sText.IsEmpty() && m_bEnabled) {
                Show();
            } else {
                m_eState = STATE_IDLE;
                m_fTimer = 0.0f;
            }
            break;
        default: break;
        }
        const int32_t states[2] = {before, m_eState};
        m_StateChanged.Invoke(states);
    }
}

void ZSubtitleManager::Show() {
    const bool recent = m_eState != STATE_IDLE || m_fTimer < kPassageGap;
    const uint64_t source = m_pPlayer != nullptr ? m_pPlayer->GetSubtitleSourceId() : 0;
    const bool same = m_pPlayer != nullptr && source == m_nLastSourceId;
    m_bDash = !same && recent;
    m_bEllipsis = (!same || !recent) && m_pPlayer != nullptr && m_Lines.IndexAt(PlayerTime()) >= 1;
    m_nLastSourceId = source;
    m_fTimer = kLeastShowTime;
    m_Displayed = m_Pending;
    m_Pending = SSubtitleRecord();
    m_eState = STATE_SHOWING;
    SSubtitleRecord copy = m_Displayed;
    if (m_bEllipsis) copy.m_sText += "... ";
    if (m_bDash) copy.m_sText += "- ";
    m_LineChanged.Invoke(&copy);
}
