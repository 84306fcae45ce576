#pragma once
// ZRenderUIEntity: shows a UI movie on a render destination. When a destination attaches it, the UI
// controls manager makes a movie for the destination (released again when the destination changes or
// detaches, at the stop and at destruction), whose view takes m_MovieBackgroundColor as its background.
// From its start to its stop it marks its render state changed (bit 2) every frame (priority 83,
// always).
#include <cstdint>

#include "runtime/core/math/SColor.h"
#include "runtime/gameentities/GameEntityUpdates.h"
#include "runtime/render/IRenderDestinationSource.h"
#include "runtime/render/ZRenderableEntity.h"
#include "runtime/ui/ScaleformValues.h"

// The render-state bit of a movie's picture.
inline constexpr uint32_t kRenderStateMovie = 0x4;

class IRenderUIEntity : public IRenderDestinationSource {
public:
    virtual void OnUIEntityChanged() = 0;
    static TypeID StaticTypeID() { return TypeOf<IRenderUIEntity>(); }
};

class IUIMovie : public IComponentInterface {
public:
    virtual platform::UiMovie* GetMovieView() = 0;
    virtual ZScaleformValue GetMovieRoot() = 0;
    // True unless the destination handle is -2.
    virtual bool IsValid() = 0;
    static TypeID StaticTypeID() { return TypeOf<IUIMovie>(); }
};

class ZRenderUIEntity : public ZRenderableEntity, public IRenderUIEntity, public IUIMovie {
public:
    explicit ZRenderUIEntity(const SEntityConstructionArgs& args) : ZRenderableEntity(args) {}
    ~ZRenderUIEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZRenderUIEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Start() override;
    void Stop() override;

    void SetDestination(uint32_t width, uint32_t height, const SRenderDestinationRegion& region, int64_t destination) override;
    void ClearDestination() override;
    void OnUIEntityChanged() override {}
    platform::UiMovie* GetMovieView() override;
    ZScaleformValue GetMovieRoot() override;
    bool IsValid() override { return m_nDestination != -2; }

    // The background colour, each component clamped to [0, 1], as bytes 0xAARRGGBB on the movie's view;
    // nothing without a movie.
    void ApplyMovieBackgroundColor();
    void FrameUpdate(const SGameUpdateEvent& event);

    int64_t GetDestinationHandle() const { return m_nDestination; }
    int64_t GetMovieHandle() const { return m_nMovie; }

    static TypeID StaticTypeID() { return TypeOf<ZRenderUIEntity>(); }

    SColorRGBA m_MovieBackgroundColor = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    void ReleaseMovie();

    int64_t m_nDestination = -1;
    int64_t m_nMovie = -1;
    ZGameFrameUpdate m_Update{83, eUpdateMode_Always};
};

// The movie bytes of a colour: components clamped to [0, 1], times 255 truncated, as 0xAARRGGBB.
uint32_t MovieBackgroundBytes(const SColorRGBA& color);
