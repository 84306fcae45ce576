#include "runtime/entity/StartSceneLoader.h"

#include <atomic>

namespace {

std::atomic<StartSceneLoader> g_pStartSceneLoader{nullptr};

} // namespace

StartSceneLoader ExchangeStartSceneLoader(StartSceneLoader loader) {
    return g_pStartSceneLoader.exchange(loader, std::memory_order_acq_rel);
}

StartSceneLoader GetStartSceneLoader() { return g_pStartSceneLoader.load(std::memory_order_acquire); }
