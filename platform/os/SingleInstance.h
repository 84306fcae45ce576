#pragma once
// One running copy of a program per user: a named lock that the system frees when the process
// ends, however it ends, and a channel on which a later copy asks the running one to come to the
// front.
//
// The lock is an exclusive file lock on "<folder>/vantor3-<name>.lock" and the channel a local
// socket "<folder>/vantor3-<name>.sock", both in the user's runtime folder (GetUserRuntimeFolder,
// private to the user) unless another folder is given. The first copy holds the lock for the
// life of its SingleInstance object (in practice the life of the process) and listens on the
// socket; a later copy finds the lock held, sends one activation request and ends.
//
// Requests are taken without blocking (TakeActivationRequests), for instance once per pass of the
// main loop, or the descriptor is watched with poll().
#include <cstdint>
#include <string>

namespace platform {

enum class ESingleInstanceResult {
    First,          // this process holds the lock now
    AlreadyRunning, // another process holds it
    Failed,         // the lock could not be created (no runtime folder, no access, bad name)
};

class SingleInstance {
public:
    SingleInstance() = default;
    // Releases the lock and closes the channel.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries to take the lock named `name` (letters, digits, '.', '_' and '-'; at most 64 bytes)
    // in `folder` (the user's runtime folder when null). On First the channel is opened too; a
    // channel that can't be opened leaves the lock held (later copies then just end).
    ESingleInstanceResult Acquire(const char* name, const char* folder = nullptr);

    bool IsHeld() const { return m_nLockDescriptor >= 0; }
    // The listening socket (for poll()), or -1.
    int GetActivationDescriptor() const { return m_nListenDescriptor; }

    // Accepts the requests that are waiting, without blocking; returns how many asked for
    // activation.
    int32_t TakeActivationRequests();

    // Lets the lock go (the object can Acquire again).
    void Release();

private:
    int m_nLockDescriptor = -1;
    int m_nListenDescriptor = -1;
    std::string m_sSocketPath;
};

// Sent by a later copy: asks the holder of the lock `name` in `folder` (the user's runtime folder
// when null) to come to the front. True when the request was delivered to a listening holder.
bool RequestActivation(const char* name, const char* folder = nullptr);

} // namespace platform
