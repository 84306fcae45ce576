#include "runtime/ui/ZUIControlsManager.h"

ZUIControlsManager::ZUIControlsManager(std::string movieUrl) : m_sMovieUrl(std::move(movieUrl)) {}

ZUIControlsManager::~ZUIControlsManager() {
    for (SMovie& movie : m_aMovies) ReleaseScaleformMovie(movie.m_pMovie);
}

int64_t ZUIControlsManager::CreateDestinationMovie(int64_t destination) {
    platform::UiMovie* movie = nullptr;
    {
        ZScaleformLockGuard lock;
        movie = platform::CreateUiMovie(m_sMovieUrl);
    }
    if (movie == nullptr) return -1;
    ZScaleformValue root;
    GetMovieVariable(movie, "_root", root);
    InvokeUIMethodWithNumber(root, "setVRMode", 0.0);
    CallASMethodCString(root, "setControllerType", "pc");
    InvokeUIMethodWithNumber(root, "setMenuLayout", 0.0);
    for (size_t i = 0; i < m_aMovies.size(); ++i) {
        if (m_aMovies[i].m_pMovie == nullptr) {
            m_aMovies[i] = SMovie{movie, destination};
            return int64_t(i);
        }
    }
    m_aMovies.push_back(SMovie{movie, destination});
    return int64_t(m_aMovies.size() - 1);
}

const ZUIControlsManager::SMovie* ZUIControlsManager::Find(int64_t handle) const {
    if (handle < 0 || uint64_t(handle) >= m_aMovies.size() || m_aMovies[size_t(handle)].m_pMovie == nullptr) return nullptr;
    return &m_aMovies[size_t(handle)];
}

void ZUIControlsManager::ReleaseDestinationMovie(int64_t handle) {
    if (Find(handle) == nullptr) return;
    ReleaseScaleformMovie(m_aMovies[size_t(handle)].m_pMovie);
    m_aMovies[size_t(handle)].m_nDestination = -1;
}

platform::UiMovie* ZUIControlsManager::GetMovieView(int64_t handle) const {
    const SMovie* movie = Find(handle);
    return movie != nullptr ? movie->m_pMovie : nullptr;
}

ZScaleformValue ZUIControlsManager::GetMovieRoot(int64_t handle) const {
    ZScaleformValue root;
    if (const SMovie* movie = Find(handle)) GetMovieVariable(movie->m_pMovie, "_root", root);
    return root;
}

uint32_t ZUIControlsManager::GetMovieCount() const {
    uint32_t count = 0;
    for (const SMovie& movie : m_aMovies) count += movie.m_pMovie != nullptr ? 1 : 0;
    return count;
}
