#pragma once
// The process-wide values that the entity manager sets when it is created and the factories read:
// the editor mode (false in this program: the application's editor-mode query answers 0), the
// alternative-platform switch, and the platform values that select platform-specific property
// values of templates (256 at start; the VR manager sets and clears bit 0x10000).
#include <cstdint>

extern bool g_bEditorMode;
extern bool g_bAlternativePlatform;
extern uint32_t g_nActivePlatformMask;
extern uint32_t g_nAlternativePlatformMask;
