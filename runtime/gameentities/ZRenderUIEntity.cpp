#include "runtime/gameentities/ZRenderUIEntity.h"

#include <algorithm>

#include "runtime/localization/EntityClassDescription.h"
#include "runtime/ui/ZUIControlsManager.h"

namespace {

uint32_t ByteOf(float component) { return uint32_t(std::clamp(component, 0.0f, 1.0f) * 255.0f); }

} // namespace

uint32_t MovieBackgroundBytes(const SColorRGBA& color) {
    // NaN clamps to itself; it becomes no colour at all rather than an undefined conversion.
    const auto safe = [](float c) { return c == c ? c : 0.0f; };
    return (ByteOf(safe(color.a)) << 24) | (ByteOf(safe(color.r)) << 16) | (ByteOf(safe(color.g)) << 8) | ByteOf(safe(color.b));
}

ZRenderUIEntity::~ZRenderUIEntity() { ReleaseMovie(); }

void* ZRenderUIEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZRenderUIEntity::Start() {
    ZRenderableEntity::Start();
    m_Update.Register(this, &ZRenderUIEntity::FrameUpdate);
}

void ZRenderUIEntity::Stop() {
    m_Update.Unregister();
    ReleaseMovie();
}

void ZRenderUIEntity::ReleaseMovie() {
    if (m_nDestination != -1 && m_nMovie != -1) {
        if (ZUIControlsManager* controls = ZUIControlsManager::GetInstance()) controls->ReleaseDestinationMovie(m_nMovie);
    }
    m_nDestination = -1;
    m_nMovie = -1;
}

void ZRenderUIEntity::SetDestination(uint32_t, uint32_t, const SRenderDestinationRegion&, int64_t destination) {
    if (destination == m_nDestination) return;
    ZUIControlsManager* controls = ZUIControlsManager::GetInstance();
    if (m_nMovie != -1) {
        if (controls != nullptr) controls->ReleaseDestinationMovie(m_nMovie);
        m_nDestination = -1;
        m_nMovie = -1;
    }
    if (destination != -1) {
        m_nDestination = destination;
        m_nMovie = controls != nullptr ? controls->CreateDestinationMovie(destination) : -1;
    }
    ApplyMovieBackgroundColor();
    MarkRenderStateChanged(kRenderStateMovie);
}

void ZRenderUIEntity::ClearDestination() {
    if (m_nDestination != -1 && m_nMovie != -1) ReleaseMovie();
    MarkRenderStateChanged(kRenderStateMovie);
}

platform::UiMovie* ZRenderUIEntity::GetMovieView() {
    ZUIControlsManager* controls = ZUIControlsManager::GetInstance();
    return controls != nullptr ? controls->GetMovieView(m_nMovie) : nullptr;
}

ZScaleformValue ZRenderUIEntity::GetMovieRoot() {
    ZUIControlsManager* controls = ZUIControlsManager::GetInstance();
    return controls != nullptr ? controls->GetMovieRoot(m_nMovie) : ZScaleformValue();
}

void ZRenderUIEntity::ApplyMovieBackgroundColor() {
    if (m_nMovie == -1) return;
    platform::UiMovie* view = GetMovieView();
    if (view == nullptr) return;
    ZScaleformLockGuard lock;
    view->SetBackgroundColor(MovieBackgroundBytes(m_MovieBackgroundColor));
}

void ZRenderUIEntity::FrameUpdate(const SGameUpdateEvent&) { MarkRenderStateChanged(kRenderStateMovie); }
