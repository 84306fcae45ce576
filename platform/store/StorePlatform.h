#pragma once
// The online store's platform: the services the game signs in to and ticks every frame.
//
// Calls go to the back end in use: the local back end unless a test installed another. The local
// back end works offline: initialisation and platform creation succeed without network access
// or an account, the platform reports itself offline, and nothing leaves the machine. The
// credentials handed to CreateStorePlatform are held only for the platform's life and are never
// written anywhere (logs included).
//
// Order of use: InitializeStore once; CreateStorePlatform; optionally SetStoreLogCallback and
// SetStoreLogLevel; TickStorePlatform every frame; ReleaseStorePlatform; ShutdownStore.
#include <cstddef>
#include <cstdint>

namespace platform {

enum class EStoreResult : int32_t {
    Success = 0,
    InvalidParameters = 1,
    AlreadyConfigured = 2, // InitializeStore a second time
    NotConfigured = 3,     // a call before InitializeStore or after ShutdownStore
    Unavailable = 4,       // the back end can't provide the service
};

// The memory the store takes, from the program's allocator.
struct SStoreAllocator {
    void* (*m_pAllocate)(size_t size, size_t alignment) = nullptr;
    void* (*m_pReallocate)(void* block, size_t size, size_t alignment) = nullptr;
    void (*m_pRelease)(void* block) = nullptr;
};

struct SStoreInitializeOptions {
    int32_t m_nApiVersion = 0;
    SStoreAllocator m_Allocator;
    const char* m_pProductName = nullptr;
    const char* m_pProductVersion = nullptr;
};

struct SStorePlatformOptions {
    int32_t m_nApiVersion = 0;
    const char* m_pProductId = nullptr;
    const char* m_pSandboxId = nullptr;
    const char* m_pClientId = nullptr;
    const char* m_pClientSecret = nullptr;
    const char* m_pDeploymentId = nullptr;
    bool m_bIsServer = false;
    uint64_t m_nFlags = 0;
    uint32_t m_nTickBudgetMs = 0;
};

struct SStorePlatform;
using StorePlatformHandle = SStorePlatform*;

// A log line of the store: category, level and message.
using StoreLogCallback = void (*)(const char* category, int32_t level, const char* message);

class IStoreBackEnd {
public:
    virtual EStoreResult Initialize(const SStoreInitializeOptions& options) = 0;
    // Null when the platform can't be created.
    virtual StorePlatformHandle CreatePlatform(const SStorePlatformOptions& options) = 0;
    virtual EStoreResult SetLogCallback(StoreLogCallback callback) = 0;
    virtual EStoreResult SetLogLevel(uint32_t categories, int32_t level) = 0;
    virtual void Tick(StorePlatformHandle platform) = 0;
    virtual bool IsOnline(StorePlatformHandle platform) = 0;
    virtual void ReleasePlatform(StorePlatformHandle platform) = 0;
    virtual EStoreResult Shutdown() = 0;

protected:
    ~IStoreBackEnd() = default;
};

// The back end in use, and installing another (null restores the local one; the previous one,
// or null for the local one, comes back).
IStoreBackEnd* GetStoreBackEnd();
IStoreBackEnd* SetStoreBackEnd(IStoreBackEnd* backEnd);

// The calls, through the back end in use.
EStoreResult InitializeStore(const SStoreInitializeOptions& options);
StorePlatformHandle CreateStorePlatform(const SStorePlatformOptions& options);
EStoreResult SetStoreLogCallback(StoreLogCallback callback);
EStoreResult SetStoreLogLevel(uint32_t categories, int32_t level);
void TickStorePlatform(StorePlatformHandle platform);
bool IsStorePlatformOnline(StorePlatformHandle platform);
void ReleaseStorePlatform(StorePlatformHandle platform);
EStoreResult ShutdownStore();

} // namespace platform
