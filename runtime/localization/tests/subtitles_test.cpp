// Subtitles: the markup, the line list's lookups, durations, and the subtitle manager's states,
// timing and decoration.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "runtime/localization/SSubtitleLines.h"
#include "runtime/localization/ZSubtitleManager.h"

namespace {

struct SExpectedLine {
    const char* m_szSpeaker;
    float m_fStart;
    float m_fEnd;
    const char* m_szText;
};

void ExpectLines(const SSubtitleLines& lines, std::initializer_list<SExpectedLine> expected) {
    ASSERT_EQ(lines.Count(), uint32_t(expected.size()));
    int32_t index = 0;
    for (const SExpectedLine& line : expected) {
        const SSubtitleLine& got = lines.m_aLines[uint32_t(index)];
        EXPECT_EQ(got.m_nIndex, index);
        EXPECT_STREQ(got.m_sSpeaker.CStr(), line.m_szSpeaker) << index;
        EXPECT_FLOAT_EQ(got.m_fStart, line.m_fStart) << index;
        EXPECT_FLOAT_EQ(got.m_fEnd, line.m_fEnd) << index;
        EXPECT_STREQ(got.m_sText.CStr(), line.m_szText) << index;
        ++index;
    }
}

TEST(SubtitleMarkup, SpeakersAndTimesCarryOverToTheirLines) {
    SSubtitleLines lines = ParseSubtitleMarkup("//[Anna]\\\\ //(0,0.5)\\\\ Hello //(0.5,3)\\\\ World"_zs);
    ExpectLines(lines, {{"Anna", 0.0f, 0.5f, "Hello"}, {"Anna", 0.5f, 3.0f, "World"}});
    EXPECT_EQ(lines.IndexAt(0.5f), 1);
    ExpectLines(ParseSubtitleMarkup("//[ Anna ]\\\\//(1.5,3)\\\\ Hello there //(3.5)\\\\Bye"_zs),
                {{"Anna", 1.5f, 3.0f, "Hello there"}, {"Anna", 3.5f, 0.0f, "Bye"}});
    ExpectLines(ParseSubtitleMarkup("  plain text  "_zs), {{"", 0.0f, 0.0f, "plain text"}});
    EXPECT_EQ(ParseSubtitleMarkup(""_zs).Count(), 0u);
}

TEST(SubtitleMarkup, SlashesThatOpenNoMarkerStayAndOpenMarkersEndTheMarkup) {
    ExpectLines(ParseSubtitleMarkup("see http://example or a//b ends//"_zs),
                {{"", 0.0f, 0.0f, "see http://example or a//b ends//"}});
    ExpectLines(ParseSubtitleMarkup("first //[Bob no close second"_zs), {{"", 0.0f, 0.0f, "first"}});
    ExpectLines(ParseSubtitleMarkup("//(1)\\\\ one //(2 never closed"_zs), {{"", 1.0f, 0.0f, "one"}});
}

// Times read as "%f" reads them in the C locale, whatever the process's locale; one that does not
// read keeps the previous value.
TEST(SubtitleMarkup, TimesReadWithThePointWhateverTheLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // A locale whose decimal separator is the comma, when the system has one.
    const bool commaLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                             std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    ExpectLines(ParseSubtitleMarkup("//(1.25,2.5)\\\\a//( +3e0 ,4)\\\\b//(1,5)\\\\c//(x,7)\\\\d//(8,y)\\\\e"_zs),
                {{"", 1.25f, 2.5f, "a"},
                 {"", 3.0f, 2.5f, "b"},  // "%f,%f" wants the comma right after the start: the end stays
                 {"", 1.0f, 5.0f, "c"},  // the comma separates start and end
                 {"", 1.0f, 5.0f, "d"},  // neither reads: both stay
                 {"", 8.0f, 5.0f, "e"}}); // the end does not read: it stays
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!commaLocale) GTEST_LOG_(INFO) << "no comma-separator locale on this system; read in the C locale only";
}

TEST(SubtitleLines, LookupsFollowStartsAndEnds) {
    SSubtitleLines lines = ParseSubtitleMarkup("//(1,2)\\\\ a //(3)\\\\ b //(5)\\\\ c //(6,7)\\\\ d"_zs);
    EXPECT_EQ(lines.IndexAt(0.5f), -1);
    EXPECT_EQ(lines.IndexAt(1.0f), 0);
    EXPECT_EQ(lines.IndexAt(2.5f), -1); // between a line with an end and the next line
    EXPECT_EQ(lines.IndexAt(4.9f), 1);  // without end: until the next line starts
    EXPECT_EQ(lines.IndexAt(5.5f), 2);
    EXPECT_EQ(lines.IndexAt(6.5f), 3);
    EXPECT_EQ(lines.IndexAt(9.0f), -1);
    SSubtitleLines open = ParseSubtitleMarkup("//(1)\\\\ a //(2)\\\\ last"_zs);
    EXPECT_EQ(open.IndexAt(100.0f), 1); // the last line without end lasts

    // Never back once a later line was returned.
    EXPECT_STREQ(lines.LineAt(5.5f).m_sText.CStr(), "c");
    EXPECT_EQ(lines.LineAt(4.0f).m_nIndex, -1);
    EXPECT_TRUE(lines.LineAt(1.5f).m_sText.IsEmpty());
    EXPECT_STREQ(lines.LineAt(6.2f).m_sText.CStr(), "d");
    EXPECT_EQ(lines.m_nLastIndex, 3);

    EXPECT_EQ(lines.RemainingLines(), -1);
    lines.m_fTime = 5.5f;
    EXPECT_EQ(lines.RemainingLines(), 2);
    lines.m_fTime = 2.5f;
    EXPECT_EQ(lines.RemainingLines(), 0);
}

TEST(SubtitleLines, DurationsAsTheFormatterWritesThem) {
    EXPECT_STREQ(FormatDuration(3725.25, true).CStr(), "01:02:05:250");
    EXPECT_STREQ(FormatDuration(3725.25, false).CStr(), "01:02:05");
    EXPECT_STREQ(FormatDuration(90061.0, false).CStr(), "25:01:01"); // hours beyond a day
    EXPECT_STREQ(FormatDuration(0.004, true).CStr(), "00:00:00:004");
}

// ---- the manager ---------------------------------------------------------------------------------

class ZFakePlayer final : public ISubtitledPlayer {
public:
    bool IsSubtitledPlayerPlaying() override { return m_bPlaying; }
    float GetSubtitlePlaybackTime() override { return m_fTime; }
    const char* GetSubtitledPlayerName() override { return "fake"; }
    float GetSubtitledPlayerValue() override { return 0.0f; }
    uint64_t GetSubtitleSourceId() override { return m_nSource; }
    const ZResourcePtr& GetSubtitleResource() override { return m_Resource; }
    void OnSubtitlesTaken() override { ++m_nTaken; }
    SSubtitleValue GetSubtitleValueA() override { return SSubtitleValue{1, 2}; }
    SSubtitleValue GetSubtitleValueB() override { return SSubtitleValue{3, 4}; }
    bool GetSubtitleFlag() override { return true; }

    bool m_bPlaying = true;
    float m_fTime = 0.0f;
    uint64_t m_nSource = 7;
    ZResourcePtr m_Resource;
    int m_nTaken = 0;
};

class SubtitleManager : public testing::Test {
protected:
    SubtitleManager() {
        m_Manager.GetLineChangedEvent().AddListener(
            ZDelegate<void(const SSubtitleRecord*)>(this, &SubtitleManager::OnLine));
        m_Manager.GetStateChangedEvent().AddListener(ZDelegate<void(const int32_t*)>(this, &SubtitleManager::OnState));
    }
    void OnLine(const SSubtitleRecord* record) { m_aTexts.push_back(record->m_sText.CStr()); }
    void OnState(const int32_t* states) { m_aStates.push_back({states[0], states[1]}); }

    // Runs frames of dt seconds until the player reaches `until`, moving the player's clock along.
    void Run(float until, float dt = 0.05f) {
        while (m_Player.m_fTime + dt * 0.5f < until) {
            m_Player.m_fTime += dt;
            m_Manager.Update(dt);
        }
    }

    ZSubtitleManager m_Manager;
    ZFakePlayer m_Player;
    std::vector<std::string> m_aTexts;
    std::vector<std::pair<int32_t, int32_t>> m_aStates;
};

TEST_F(SubtitleManager, ALineStaysAtLeastASecondAndTheNextShowsAfterTheGap) {
    m_Manager.SetPlayer(&m_Player, "//[A]\\\\//(0,0.4)\\\\ first //(0.4,5)\\\\ second"_zs);
    EXPECT_EQ(m_Player.m_nTaken, 1);
    m_Manager.Update(0.0f);
    ASSERT_EQ(m_aTexts.size(), 1u);
    // The first line: a source other than the last one (none), shortly after the (start-up) idle
    // time began: decorated with the dash.
    EXPECT_EQ(m_aTexts[0], "first- ");
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_SHOWING);
    EXPECT_EQ(m_Manager.GetDisplayed().m_nSourceId, 7u);
    EXPECT_EQ(m_Manager.GetDisplayed().m_Value8, (SSubtitleValue{1, 2}));
    EXPECT_TRUE(m_Manager.GetDisplayed().m_bFlag);

    Run(0.45f); // replaced at 0.4 s: ending, not gone yet
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_ENDING);
    EXPECT_EQ(m_aTexts.size(), 1u);
    Run(0.95f);
    EXPECT_EQ(m_aTexts.size(), 1u);
    Run(1.05f); // a second after it showed, it goes
    ASSERT_EQ(m_aTexts.size(), 2u);
    EXPECT_EQ(m_aTexts[1], "");
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_GAP);
    Run(1.15f);
    EXPECT_EQ(m_aTexts.size(), 2u);
    Run(1.25f); // 0.15 s later the next line shows (the same source, a recent passage: no decoration)
    ASSERT_EQ(m_aTexts.size(), 3u);
    EXPECT_EQ(m_aTexts[2], "second");
    EXPECT_EQ(m_Manager.GetDisplayed().m_nLineIndex, 1);
}

TEST_F(SubtitleManager, LinesOfANewSourceOrPassageAreDecorated) {
    m_Manager.SetPlayer(&m_Player, "//(0,1)\\\\ one //(1,3)\\\\ two"_zs);
    m_Player.m_fTime = 1.5f; // joins in the middle of the passage: the second line
    m_Manager.Update(0.0f);
    ASSERT_EQ(m_aTexts.size(), 1u);
    EXPECT_EQ(m_aTexts[0], "two... - "); // a new source, in the middle of its passage, soon after idle began
    EXPECT_TRUE(m_Manager.HasEllipsis());
    EXPECT_TRUE(m_Manager.HasDash());

    // Another speaker follows closely: dash.
    m_Manager.SetPlayer(&m_Player, "//(0,5)\\\\ other"_zs);
    m_Player.m_nSource = 8;
    m_Player.m_fTime = 0.0f;
    Run(1.25f);
    ASSERT_GE(m_aTexts.size(), 3u);
    EXPECT_EQ(m_aTexts.back(), "other- ");
}

TEST_F(SubtitleManager, ALineLongAfterThePreviousOneContinuesThePassageWithoutDash) {
    m_Manager.SetPlayer(&m_Player, "//(0,0.5)\\\\ a //(6,9)\\\\ b"_zs);
    Run(5.9f);
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_IDLE);
    Run(6.05f);
    ASSERT_EQ(m_aTexts.size(), 3u); // "a- ", its end, "b... "
    EXPECT_EQ(m_aTexts[2], "b... ");
    EXPECT_FALSE(m_Manager.HasDash());
}

TEST_F(SubtitleManager, DisabledSubtitlesEndTheLineThroughTheStates) {
    m_Manager.SetPlayer(&m_Player, "//(0,9)\\\\ long"_zs);
    m_Manager.Update(0.0f);
    ASSERT_EQ(m_aTexts.size(), 1u);
    // The options layer switches them off: it empties the records; the line ends through 2 and 3.
    m_Manager.m_bEnabled = false;
    m_Manager.ClearRecords();
    m_Manager.Update(0.05f); // showing: disabled, stops
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_SHOWING);
    m_Player.m_fTime = 0.1f;
    m_Manager.Update(0.0f);
    m_aStates.clear();
    // The player goes: the manager advances through ending and gap back to idle.
    m_Manager.RemovePlayer(&m_Player);
    m_Manager.Update(0.05f);
    m_Manager.Update(0.2f);
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_IDLE);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 2}, {2, 3}, {3, 0}};
    EXPECT_EQ(m_aStates, expected);
    EXPECT_EQ(m_aTexts.size(), 2u); // the line went with an empty record
    // Removing another player or none changes nothing.
    ZFakePlayer other;
    m_Manager.SetPlayer(&m_Player, "//(0)\\\\ x"_zs);
    m_Manager.RemovePlayer(&other);
    m_Manager.RemovePlayer(nullptr);
    EXPECT_EQ(m_Manager.GetPlayer(), &m_Player);
}

TEST_F(SubtitleManager, ResetForgetsEverythingWithoutEvents) {
    m_Manager.SetPlayer(&m_Player, "//(0,9)\\\\ long"_zs);
    m_Manager.Update(0.0f);
    const size_t events = m_aTexts.size() + m_aStates.size();
    m_Manager.Reset();
    EXPECT_EQ(m_aTexts.size() + m_aStates.size(), events);
    EXPECT_EQ(m_Manager.GetPlayer(), nullptr);
    EXPECT_EQ(m_Manager.GetState(), ZSubtitleManager::STATE_IDLE);
    EXPECT_TRUE(m_Manager.GetDisplayed().m_sText.IsEmpty());
    EXPECT_EQ(m_Manager.GetLines().Count(), 0u);
}

TEST_F(SubtitleManager, APlayerThatIsNotPlayingHandsOnlyTheLine) {
    m_Player.m_bPlaying = false;
    m_Manager.SetPlayer(&m_Player, "//[Bo]\\\\//(0,9)\\\\ quiet"_zs);
    m_Manager.Update(0.0f);
    EXPECT_STREQ(m_Manager.GetDisplayed().m_sText.CStr(), "quiet");
    EXPECT_STREQ(m_Manager.GetDisplayed().m_sSpeaker.CStr(), "Bo");
    EXPECT_EQ(m_Manager.GetDisplayed().m_nSourceId, 0u);
    EXPECT_FALSE(m_Manager.GetDisplayed().m_bFlag);
}

} // namespace
