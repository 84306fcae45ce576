// The window layer with its null back end: classes, windows, scripted events and the messages
// they become, queues across threads, and quit signals.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/Thread.h"
#include "platform/window/QuitSignal.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/WindowMessages.h"

namespace {

using namespace platform;

struct SSeen {
    uint32_t m_nMessage;
    uint64_t m_nWParam;
    int64_t m_nLParam;
    bool operator==(const SSeen&) const = default;
};

std::vector<SSeen>* g_pSeen = nullptr;

int64_t RecordingProcedure(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (g_pSeen != nullptr) g_pSeen->push_back({message, wParam, lParam});
    return DefWindowProc(window, message, wParam, lParam);
}

class WindowLayer : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UseNullWindowBackEnd());
        g_pSeen = &m_Seen;
        RegisterWindowClass("TestClass", &RecordingProcedure);
        m_pWindow = CreateWindow("TestClass", "Test", {10, 20, 640, 480}, false);
        ASSERT_NE(m_pWindow, nullptr);
    }
    void TearDown() override {
        if (IsWindow(m_pWindow)) DestroyWindow(m_pWindow);
        UnregisterWindowClass("TestClass");
        g_pSeen = nullptr;
    }
    // Dispatches everything queued for this thread; answers what the procedure saw.
    std::vector<SSeen> Pump() {
        m_Seen.clear();
        SWindowMessage message;
        while (PeekMessage(&message)) {
            if (message.m_nMessage == wm::Quit) break;
            DispatchMessage(message);
        }
        return m_Seen;
    }

    std::vector<SSeen> m_Seen;
    WindowHandle m_pWindow = nullptr;
};

TEST_F(WindowLayer, TheNullBackEndIsUsedAndANewWindowIsHiddenWithItsRectangle) {
    EXPECT_EQ(GetWindowBackEnd(), EWindowBackEnd::Null);
    EXPECT_FALSE(IsWindowVisible(m_pWindow));
    EXPECT_EQ(GetWindowPlacement(m_pWindow), EShowCommand::Hide);
    SWindowRect rect;
    ASSERT_TRUE(GetWindowRect(m_pWindow, &rect));
    EXPECT_EQ(rect.m_nLeft, 10);
    EXPECT_EQ(rect.m_nTop, 20);
    EXPECT_EQ(rect.m_nWidth, 640);
    EXPECT_EQ(rect.m_nHeight, 480);
    EXPECT_GT(GetWindowId(m_pWindow), 0);
    EXPECT_EQ(GetWindowId(nullptr), -1);
    EXPECT_TRUE(Pump().empty());
}

TEST_F(WindowLayer, ClassesAreRegisteredOncePerName) {
    EXPECT_FALSE(RegisterWindowClass("TestClass", &RecordingProcedure));
    EXPECT_TRUE(IsWindowClassRegistered("TestClass"));
    EXPECT_FALSE(IsWindowClassRegistered("Other"));
    EXPECT_EQ(CreateWindow("Other", "x", {0, 0, 1, 1}, false), nullptr);
    EXPECT_FALSE(RegisterWindowClass(nullptr, &RecordingProcedure));
    EXPECT_FALSE(RegisterWindowClass("NoProcedure", nullptr));
}

TEST_F(WindowLayer, ScriptedEventsBecomeTheMessagesOfAUsersChange) {
    struct SCase {
        const char* m_pName;
        std::vector<SWindowEvent> m_Events;
        std::vector<SSeen> m_Expected;
    };
    auto Event = [](EWindowEvent kind, int32_t x = 0, int32_t y = 0) {
        SWindowEvent event;
        event.m_eKind = kind;
        event.m_nX = x;
        event.m_nY = y;
        return event;
    };
    const int64_t size640 = MakeParam(640, 480);
    const std::vector<SCase> cases = {
        {"close", {Event(EWindowEvent::Close)}, {{wm::Close, 0, 0}, {wm::Destroy, 0, 0}}},
        {"focus gained then lost",
         {Event(EWindowEvent::FocusGained), Event(EWindowEvent::FocusGained), Event(EWindowEvent::FocusLost)},
         {{wm::ActivateApp, 1, 0}, {wm::Activate, activation::Active, 0}, {wm::Activate, activation::Inactive, 0},
          {wm::ActivateApp, 0, 0}}},
        {"minimise twice, restore",
         {Event(EWindowEvent::Minimised), Event(EWindowEvent::Minimised), Event(EWindowEvent::Restored)},
         {{wm::Size, sizekind::Minimised, 0}, {wm::Size, sizekind::Restored, size640}}},
        {"maximise, minimise, restore comes back maximised",
         {Event(EWindowEvent::Maximised), Event(EWindowEvent::Minimised), Event(EWindowEvent::Restored)},
         {{wm::Size, sizekind::Maximised, size640}, {wm::Size, sizekind::Minimised, 0},
          {wm::Size, sizekind::Maximised, size640}}},
        {"resize and move",
         {Event(EWindowEvent::Resized, 800, 600), Event(EWindowEvent::Moved, -5, 7)},
         {{wm::Size, sizekind::Restored, MakeParam(800, 600)}, {wm::Move, 0, MakeParam(-5, 7)}}},
        {"session and power",
         {Event(EWindowEvent::SessionLock), Event(EWindowEvent::SessionUnlock), Event(EWindowEvent::Suspend),
          Event(EWindowEvent::Resume)},
         {{wm::SessionChange, session::Lock, 0}, {wm::SessionChange, session::Unlock, 0},
          {wm::PowerBroadcast, power::Suspend, 0}, {wm::PowerBroadcast, power::ResumeSuspend, 0}}},
        {"size-move bracket",
         {Event(EWindowEvent::EnterSizeMove), Event(EWindowEvent::ExitSizeMove)},
         {{wm::EnterSizeMove, 0, 0}, {wm::ExitSizeMove, 0, 0}}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.m_pName);
        TearDown();
        SetUp();
        for (const SWindowEvent& event : test.m_Events) ASSERT_TRUE(InjectWindowEvent(m_pWindow, event));
        EXPECT_EQ(Pump(), test.m_Expected);
    }
}

TEST_F(WindowLayer, KeysWhileAltIsHeldAreSystemKeysWithTheAltBit) {
    auto Key = [this](uint32_t key, bool down) {
        SWindowEvent event;
        event.m_eKind = down ? EWindowEvent::KeyDown : EWindowEvent::KeyUp;
        event.m_nKey = key;
        ASSERT_TRUE(InjectWindowEvent(m_pWindow, event));
    };
    Key('A', true);
    Key(vk::LMenu, true);
    EXPECT_TRUE(IsKeyDown(vk::Menu));
    EXPECT_TRUE(IsKeyDown(vk::LMenu));
    Key(vk::Return, true);
    Key(vk::Return, true);  // auto-repeat
    Key(vk::Return, false);
    Key(vk::LMenu, false);
    Key('A', false);
    EXPECT_FALSE(IsKeyDown(vk::Menu));
    EXPECT_FALSE(IsKeyDown('A'));

    const int64_t up = kKeyPreviousState | kKeyTransition | 1;
    const std::vector<SSeen> expected = {
        {wm::KeyDown, 'A', 1},
        {wm::SysKeyDown, vk::Menu, kKeyAltContext | 1},
        {wm::SysKeyDown, vk::Return, kKeyAltContext | 1},
        {wm::SysKeyDown, vk::Return, kKeyAltContext | kKeyPreviousState | 1},
        {wm::SysKeyUp, vk::Return, kKeyAltContext | up},
        {wm::SysKeyUp, vk::Menu, up},
        {wm::KeyUp, 'A', up},
    };
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowLayer, OneSideOfAModifierKeepsTheGenericKeyDown) {
    SWindowEvent event;
    event.m_eKind = EWindowEvent::KeyDown;
    event.m_nKey = vk::LShift;
    InjectWindowEvent(m_pWindow, event);
    event.m_nKey = vk::RShift;
    InjectWindowEvent(m_pWindow, event);
    event.m_eKind = EWindowEvent::KeyUp;
    event.m_nKey = vk::LShift;
    InjectWindowEvent(m_pWindow, event);
    EXPECT_TRUE(IsKeyDown(vk::Shift));
    event.m_nKey = vk::RShift;
    InjectWindowEvent(m_pWindow, event);
    EXPECT_FALSE(IsKeyDown(vk::Shift));
}

TEST_F(WindowLayer, TextBecomesUtf16CharactersAndTheWheelAScreenPoint) {
    SWindowEvent text;
    text.m_eKind = EWindowEvent::Text;
    text.m_nCharacter = 0xE4;  // ä
    InjectWindowEvent(m_pWindow, text);
    text.m_nCharacter = 0x1F600;  // outside the basic plane: a surrogate pair
    InjectWindowEvent(m_pWindow, text);
    text.m_nCharacter = 0xD800;  // a lone surrogate is no character
    InjectWindowEvent(m_pWindow, text);
    SWindowEvent wheel;
    wheel.m_eKind = EWindowEvent::MouseWheel;
    wheel.m_nDelta = -1;
    wheel.m_nX = 5;
    wheel.m_nY = 6;
    InjectWindowEvent(m_pWindow, wheel);

    const auto seen = Pump();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], (SSeen{wm::Char, 0xE4, 1}));
    EXPECT_EQ(seen[1], (SSeen{wm::Char, 0xD83D, 1}));
    EXPECT_EQ(seen[2], (SSeen{wm::Char, 0xDE00, 1}));
    EXPECT_EQ(seen[3].m_nMessage, wm::MouseWheel);
    EXPECT_EQ(SignedHighWord(seen[3].m_nWParam), -120);
    EXPECT_EQ(SignedLowWord(uint64_t(seen[3].m_nLParam)), 15);   // 10 + 5
    EXPECT_EQ(SignedHighWord(uint64_t(seen[3].m_nLParam)), 26);  // 20 + 6
}

TEST_F(WindowLayer, ShowingAWindowChangesItsStateAndActivatesIt) {
    ASSERT_TRUE(ShowWindow(m_pWindow, EShowCommand::Minimised));
    EXPECT_TRUE(IsIconic(m_pWindow));
    EXPECT_TRUE(IsWindowVisible(m_pWindow));
    EXPECT_FALSE(HasFocus(m_pWindow));
    ASSERT_TRUE(ShowWindow(m_pWindow, EShowCommand::Normal));
    EXPECT_FALSE(IsIconic(m_pWindow));
    EXPECT_TRUE(HasFocus(m_pWindow));
    EXPECT_EQ(GetWindowPlacement(m_pWindow), EShowCommand::Normal);
    const std::vector<SSeen> expected = {
        {wm::Size, sizekind::Minimised, 0},
        {wm::Size, sizekind::Restored, MakeParam(640, 480)},
        {wm::ActivateApp, 1, 0},
        {wm::Activate, activation::Active, 0},
    };
    EXPECT_EQ(Pump(), expected);
}

TEST_F(WindowLayer, AFlashingWindowStopsWhenResetOrWhenItGetsTheFocus) {
    EXPECT_TRUE(FlashWindow(m_pWindow, true));
    EXPECT_TRUE(IsWindowFlashing(m_pWindow));
    EXPECT_TRUE(FlashWindow(m_pWindow, false));
    EXPECT_FALSE(IsWindowFlashing(m_pWindow));
    EXPECT_TRUE(FlashWindow(m_pWindow, true));
    ASSERT_TRUE(InjectWindowEvent(m_pWindow, EWindowEvent::FocusGained));
    EXPECT_FALSE(IsWindowFlashing(m_pWindow));
    EXPECT_FALSE(FlashWindow(nullptr, true));
}

TEST_F(WindowLayer, DestroyingAWindowDropsItsQueuedMessagesAndItsHandle) {
    PostMessage(m_pWindow, wm::User + 1, 0, 0);
    ASSERT_TRUE(DestroyWindow(m_pWindow));
    EXPECT_FALSE(IsWindow(m_pWindow));
    EXPECT_FALSE(PostMessage(m_pWindow, wm::User, 0, 0));
    EXPECT_FALSE(InjectWindowEvent(m_pWindow, EWindowEvent::Close));
    EXPECT_FALSE(DestroyWindow(m_pWindow));
    EXPECT_TRUE(Pump().empty());
    ASSERT_EQ(m_Seen.size(), 0u);
}

TEST_F(WindowLayer, KeysHeldWhenTheLastWindowGoesAreNotHeldForTheNextOne) {
    SWindowEvent event;
    event.m_eKind = EWindowEvent::KeyDown;
    event.m_nKey = vk::LMenu;
    ASSERT_TRUE(InjectWindowEvent(m_pWindow, event));
    ASSERT_TRUE(IsKeyDown(vk::Menu));
    WindowHandle second = CreateWindow("TestClass", "Second", {0, 0, 10, 10}, false);
    ASSERT_TRUE(DestroyWindow(m_pWindow));
    EXPECT_TRUE(IsKeyDown(vk::Menu));  // another window is still there
    ASSERT_TRUE(DestroyWindow(second));
    EXPECT_FALSE(IsKeyDown(vk::Menu));
    EXPECT_FALSE(IsKeyDown(vk::LMenu));

    // The next window's Return is a plain key, not Alt+Return.
    m_pWindow = CreateWindow("TestClass", "Test", {0, 0, 10, 10}, false);
    event.m_nKey = vk::Return;
    ASSERT_TRUE(InjectWindowEvent(m_pWindow, event));
    EXPECT_EQ(Pump(), (std::vector<SSeen>{{wm::KeyDown, vk::Return, 1}}));
}

TEST_F(WindowLayer, AQuitMessageComesAfterTheQueuedMessages) {
    PostQuitMessage(3);
    PostMessage(m_pWindow, wm::User, 7, 8);
    SWindowMessage message;
    ASSERT_EQ(GetMessage(&message), 1);
    EXPECT_EQ(message.m_nMessage, wm::User);
    EXPECT_EQ(message.m_nWParam, 7u);
    ASSERT_EQ(GetMessage(&message), 0);
    EXPECT_EQ(message.m_nMessage, wm::Quit);
    EXPECT_EQ(message.m_nWParam, 3u);
    EXPECT_EQ(GetMessage(nullptr), -1);
}

// A window on its own thread: posts and scripted events from the test thread wake its
// GetMessage; ShowWindow from the test thread reaches it; thread messages need a queue.
TEST(WindowThreads, AMessageThreadIsWokenByPostsFromOtherThreads) {
    ASSERT_TRUE(UseNullWindowBackEnd());
    RegisterWindowClass("ThreadClass", &RecordingProcedure);
    std::vector<SSeen> seen;
    g_pSeen = &seen;
    std::atomic<WindowHandle> window{nullptr};
    std::atomic<uint32_t> threadId{0};
    std::thread thread([&] {
        threadId = GetCurrentThreadId();
        window = CreateWindow("ThreadClass", "T", {0, 0, 100, 100}, false);
        SWindowMessage message;
        while (GetMessage(&message) > 0) {
            DispatchMessage(message);
            if (message.m_nMessage == wm::Destroy || message.m_nMessage == wm::Close) PostQuitMessage(0);
        }
    });
    while (window.load() == nullptr) YieldThread();

    EXPECT_FALSE(PostThreadMessage(0xFFFFFFF0u, wm::User, 0, 0));
    EXPECT_TRUE(PostThreadMessage(threadId, wm::User + 5, 0, 0));  // no window: not dispatched
    EXPECT_TRUE(PostMessage(window, wm::User + 1, 1, 2));
    EXPECT_TRUE(ShowWindow(window, EShowCommand::Minimised));
    EXPECT_TRUE(InjectWindowEvent(window, EWindowEvent::Close));
    thread.join();
    g_pSeen = nullptr;

    const std::vector<SSeen> expected = {
        {wm::User + 1, 1, 2},
        {wm::Size, sizekind::Minimised, 0},
        {wm::Close, 0, 0},
        {wm::Destroy, 0, 0},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(PostThreadMessage(threadId, wm::User, 0, 0));  // the queue went with its thread
}

TEST(WindowThreads, AQuitSignalBecomesACloseForTheFirstWindowOfTheMessageThread) {
    ASSERT_TRUE(UseNullWindowBackEnd());
    ASSERT_TRUE(InstallQuitSignalHandlers());
    RegisterWindowClass("SignalClass", &RecordingProcedure);
    std::vector<SSeen> seen;
    g_pSeen = &seen;
    std::atomic<WindowHandle> window{nullptr};
    std::thread thread([&] {
        window = CreateWindow("SignalClass", "S", {0, 0, 100, 100}, false);
        CreateWindow("SignalClass", "second", {0, 0, 100, 100}, false);
        SWindowMessage message;
        while (GetMessage(&message) > 0) {
            DispatchMessage(message);
            if (message.m_nMessage == wm::Close) PostQuitMessage(0);
        }
    });
    while (window.load() == nullptr) YieldThread();
    const uint64_t before = GetQuitSignalCount();
    ASSERT_EQ(raise(SIGTERM), 0);  // the process lives on: the handler only counts and wakes
    thread.join();
    g_pSeen = nullptr;
    RemoveQuitSignalHandlers();

    EXPECT_EQ(GetQuitSignalCount(), before + 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (SSeen{wm::Close, 0, 0}));
    EXPECT_FALSE(IsWindow(window));  // the default handling destroyed it
}

TEST(WindowCursor, CursorVisibilityClipAndPositionAreKept) {
    ASSERT_TRUE(UseNullWindowBackEnd());
    RegisterWindowClass("CursorClass", &RecordingProcedure);
    WindowHandle window = CreateWindow("CursorClass", "C", {0, 0, 100, 100}, false);
    ASSERT_NE(window, nullptr);
    SetCursorVisible(false);
    EXPECT_FALSE(IsCursorVisible());
    EXPECT_TRUE(ClipCursor(window, true));
    EXPECT_EQ(GetCursorClipWindow(), window);
    EXPECT_TRUE(ClipCursor(nullptr, false));
    EXPECT_EQ(GetCursorClipWindow(), nullptr);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_FALSE(GetCursorPos(window, &x, &y));
    EXPECT_TRUE(SetCursorPos(window, 40, 50));
    ASSERT_TRUE(GetCursorPos(window, &x, &y));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    SetKeepDisplayAwake(true);
    EXPECT_TRUE(IsDisplayKeptAwake());
    SetKeepDisplayAwake(false);
    EXPECT_FALSE(IsDisplayKeptAwake());
    DestroyWindow(window);
}

} // namespace
