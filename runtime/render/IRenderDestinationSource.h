#pragma once
// IRenderDestinationSource: what a render destination (a render-to-texture screen, a compositor or
// split-screen source) attaches to the entity whose picture it shows, and detaches again.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"

// The region of the destination the source draws into (16 bytes).
struct SRenderDestinationRegion {
    float m_fLeft = 0.0f;
    float m_fTop = 0.0f;
    float m_fRight = 1.0f;
    float m_fBottom = 1.0f;
};
static_assert(sizeof(SRenderDestinationRegion) == 16);

class IRenderDestinationSource : public IComponentInterface {
public:
    // The destination's size (its m_nWidth and m_nHeight), region and handle.
    virtual void SetDestination(uint32_t width, uint32_t height, const SRenderDestinationRegion& region,
                                int64_t destination) = 0;
    virtual void ClearDestination() = 0;

    static TypeID StaticTypeID() { return TypeOf<IRenderDestinationSource>(); }
};
