#pragma once
// ZUIControlsManager: the UI controls' movies. What the game entities need of it so far: a new
// instance of the controls' UI movie rendered into a render destination, with its view and root, and
// its release. Movies are known by handles (-1: none). Main thread only; movie operations under the
// global Scaleform lock.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/entity/TProcessComponent.h"
#include "runtime/ui/ScaleformValues.h"

class ZUIControlsManager final : public TProcessComponent<ZUIControlsManager> {
public:
    explicit ZUIControlsManager(std::string movieUrl = std::string());
    ~ZUIControlsManager() override;

    // The URL of the controls' UI movie.
    void SetMovieUrl(const std::string& url) { m_sMovieUrl = url; }

    // A new instance of the controls' movie for the destination, prepared (its root, then the VR mode,
    // controller type and menu layout calls on it): its handle, or -1 when no movie could be made.
    int64_t CreateDestinationMovie(int64_t destination);
    // Releases a movie made that way (nothing for -1 or an unknown handle).
    void ReleaseDestinationMovie(int64_t handle);
    // The movie's view (the movie) and root; null and undefined for -1 or an unknown handle.
    platform::UiMovie* GetMovieView(int64_t handle) const;
    ZScaleformValue GetMovieRoot(int64_t handle) const;
    uint32_t GetMovieCount() const;

private:
    struct SMovie {
        platform::UiMovie* m_pMovie = nullptr;
        int64_t m_nDestination = -1;
    };
    const SMovie* Find(int64_t handle) const;

    std::string m_sMovieUrl;
    std::vector<SMovie> m_aMovies;
};
