#pragma once
// The render sources that the render manager's destinations show (cameras), and the renderer's
// video playback status.
//
// FindActiveRenderSourceEntity: the active render source (the active camera): the first listed
// source whose renderable part is enabled and that reports itself active; the empty reference when
// there is none. Sources are listed by the render destinations that show them.
//
// ZVideoPlaybackStatus: a component of the render module with a flag word; while bit 0 is set, video
// player entities skip their frame update. The render module clears it when it starts.
//
// Main thread only.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/entity/ZEntityRef.h"

// Lists a source with the operation through which it reports itself active (listed once).
void AddRenderDestinationSource(const ZEntityRef& source, const ZDelegate<bool()>& isActive);
void RemoveRenderDestinationSource(const ZEntityRef& source);
ZEntityRef FindActiveRenderSourceEntity();

class ZVideoPlaybackStatus {
public:
    static constexpr uint32_t kVideoUpdatesHeld = 0x1;

    uint32_t m_nFlags = 0;

    bool AreVideoUpdatesHeld() const { return (m_nFlags & kVideoUpdatesHeld) != 0; }
    // The render module's start.
    void OnRenderModuleStart() { m_nFlags &= ~kVideoUpdatesHeld; }
};

ZVideoPlaybackStatus& GetVideoPlaybackStatus();
