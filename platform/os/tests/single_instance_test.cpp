// The single-instance lock: one holder per name and folder, freed when the holder ends however it
// ends, and the activation requests later copies send.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/os/SingleInstance.h"
#include "platform/os/tests/TempFolder.h"

namespace {

using platform::ESingleInstanceResult;
using platform::SingleInstance;

class SingleInstanceLock : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Temp.IsValid()); }
    const char* Folder() const { return m_Temp.Path().c_str(); }
    platform_test::TempFolder m_Temp;
};

TEST_F(SingleInstanceLock, OneHolderPerNameAndLaterCopiesAskItToComeToTheFront) {
    SingleInstance first, second, other;
    ASSERT_EQ(first.Acquire("Game", Folder()), ESingleInstanceResult::First);
    EXPECT_TRUE(first.IsHeld());
    EXPECT_EQ(second.Acquire("Game", Folder()), ESingleInstanceResult::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(other.Acquire("Launcher", Folder()), ESingleInstanceResult::First); // another name

    EXPECT_EQ(first.TakeActivationRequests(), 0);
    EXPECT_TRUE(platform::RequestActivation("Game", Folder()));
    EXPECT_TRUE(platform::RequestActivation("Game", Folder()));
    EXPECT_EQ(first.TakeActivationRequests(), 2);
    EXPECT_EQ(first.TakeActivationRequests(), 0);
    EXPECT_EQ(other.TakeActivationRequests(), 0);

    first.Release();
    EXPECT_FALSE(platform::RequestActivation("Game", Folder())); // nobody listens any more
    EXPECT_EQ(second.Acquire("Game", Folder()), ESingleInstanceResult::First);
}

TEST_F(SingleInstanceLock, TheLockIsFreedWhenTheHolderIsKilled) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const std::string folder = Folder();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance held;
        const char result = held.Acquire("Game", folder.c_str()) == ESingleInstanceResult::First ? 'y' : 'n';
        (void)!write(ready[1], &result, 1);
        for (;;) pause(); // never lets go by itself
    }
    close(ready[1]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    ASSERT_EQ(result, 'y');

    SingleInstance mine;
    EXPECT_EQ(mine.Acquire("Game", Folder()), ESingleInstanceResult::AlreadyRunning);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The killed holder's socket file is still there; the new holder replaces it.
    EXPECT_EQ(mine.Acquire("Game", Folder()), ESingleInstanceResult::First);
    EXPECT_TRUE(platform::RequestActivation("Game", Folder()));
    EXPECT_EQ(mine.TakeActivationRequests(), 1);
}

TEST_F(SingleInstanceLock, OnlyTheActivationRequestCounts) {
    SingleInstance holder;
    ASSERT_EQ(holder.Acquire("Game", Folder()), ESingleInstanceResult::First);
    const std::string path = m_Temp / "vantor3-Game.sock";
    for (const char* message : {"", "hello\n", "activate"}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strcpy(address.sun_path, path.c_str());
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        if (message[0] != '\0') {
            ASSERT_GT(send(fd, message, strlen(message), 0), 0);
        }
        close(fd);
    }
    EXPECT_EQ(holder.TakeActivationRequests(), 0);
}

TEST_F(SingleInstanceLock, BadNamesAndMissingFoldersFail) {
    SingleInstance lock;
    for (const char* name : {"", "a/b", "..", ".hidden", "with space",
                             "a-name-that-is-far-too-long-for-a-lock-0123456789-0123456789-0123456789"}) {
        EXPECT_EQ(lock.Acquire(name, Folder()), ESingleInstanceResult::Failed) << name;
        EXPECT_FALSE(platform::RequestActivation(name, Folder())) << name;
    }
    const std::string missing = m_Temp / "missing";
    EXPECT_EQ(lock.Acquire("Game", missing.c_str()), ESingleInstanceResult::Failed);
    EXPECT_FALSE(lock.IsHeld());
}

} // namespace
