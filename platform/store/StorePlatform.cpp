#include "platform/store/StorePlatform.h"

#include <atomic>
#include <mutex>
#include <new>

namespace platform {

// The local platform object: what the offline back end keeps per platform.
struct SStorePlatform {
    SStoreAllocator m_Allocator;
    uint64_t m_nTicks = 0;
};

namespace {

// Offline: everything the game asks of the store succeeds locally and reports being offline.
class LocalStoreBackEnd final : public IStoreBackEnd {
public:
    EStoreResult Initialize(const SStoreInitializeOptions& options) override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (options.m_Allocator.m_pAllocate == nullptr || options.m_Allocator.m_pRelease == nullptr)
            return EStoreResult::InvalidParameters;
        if (m_bInitialised) return EStoreResult::AlreadyConfigured;
        m_bInitialised = true;
        m_Allocator = options.m_Allocator;
        return EStoreResult::Success;
    }

    StorePlatformHandle CreatePlatform(const SStorePlatformOptions&) override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bInitialised) return nullptr;
        // The credentials are not needed offline and are not kept.
        void* block = m_Allocator.m_pAllocate(sizeof(SStorePlatform), alignof(SStorePlatform));
        if (block == nullptr) return nullptr;
        return new (block) SStorePlatform{m_Allocator, 0};
    }

    EStoreResult SetLogCallback(StoreLogCallback) override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bInitialised ? EStoreResult::Success : EStoreResult::NotConfigured;
    }

    EStoreResult SetLogLevel(uint32_t, int32_t) override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_bInitialised ? EStoreResult::Success : EStoreResult::NotConfigured;
    }

    void Tick(StorePlatformHandle platform) override {
        if (platform != nullptr) ++platform->m_nTicks;
    }

    bool IsOnline(StorePlatformHandle) override { return false; }

    void ReleasePlatform(StorePlatformHandle platform) override {
        if (platform == nullptr) return;
        const SStoreAllocator allocator = platform->m_Allocator;
        platform->~SStorePlatform();
        allocator.m_pRelease(platform);
    }

    EStoreResult Shutdown() override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_bInitialised) return EStoreResult::NotConfigured;
        m_bInitialised = false;
        return EStoreResult::Success;
    }

private:
    std::mutex m_lock;
    bool m_bInitialised = false;
    SStoreAllocator m_Allocator;
};

LocalStoreBackEnd& Local() {
    static LocalStoreBackEnd* s_local = new LocalStoreBackEnd(); // lives until the process ends
    return *s_local;
}

std::atomic<IStoreBackEnd*> g_pBackEnd{nullptr};

} // namespace

IStoreBackEnd* GetStoreBackEnd() {
    IStoreBackEnd* installed = g_pBackEnd.load(std::memory_order_acquire);
    return installed != nullptr ? installed : &Local();
}

IStoreBackEnd* SetStoreBackEnd(IStoreBackEnd* backEnd) { return g_pBackEnd.exchange(backEnd, std::memory_order_acq_rel); }

EStoreResult InitializeStore(const SStoreInitializeOptions& options) { return GetStoreBackEnd()->Initialize(options); }
StorePlatformHandle CreateStorePlatform(const SStorePlatformOptions& options) {
    return GetStoreBackEnd()->CreatePlatform(options);
}
EStoreResult SetStoreLogCallback(StoreLogCallback callback) { return GetStoreBackEnd()->SetLogCallback(callback); }
EStoreResult SetStoreLogLevel(uint32_t categories, int32_t level) {
    return GetStoreBackEnd()->SetLogLevel(categories, level);
}
void TickStorePlatform(StorePlatformHandle platform) { GetStoreBackEnd()->Tick(platform); }
bool IsStorePlatformOnline(StorePlatformHandle platform) { return GetStoreBackEnd()->IsOnline(platform); }
void ReleaseStorePlatform(StorePlatformHandle platform) { GetStoreBackEnd()->ReleasePlatform(platform); }
EStoreResult ShutdownStore() { return GetStoreBackEnd()->Shutdown(); }

} // namespace platform
