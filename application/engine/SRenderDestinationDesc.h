#pragma once
// The description of the screen that the application hands to the engine boot: the main
// window, its output and render sizes, the display mode and the monitor. The renderer creates the
// screen's render destination from it. Fields in order; the comments give the value a new
// description holds.
#include <cstdint>

#include "runtime/core/string/ZString.h"

struct SRenderDestinationDesc {
    ZString m_sName = "INVALID"_zs;
    int32_t m_nOutputWidth = 0;
    int32_t m_nOutputHeight = 0;
    int32_t m_nRenderWidth = 0;
    int32_t m_nRenderHeight = 0;
    int32_t m_nWindow = -1;             // the window's 32-bit handle (platform::GetWindowId)
    bool m_bFullscreen = false;
    bool m_bExclusive = false;
    float m_fAspectRatio = 16.0f / 9.0f;
    int32_t m_nMonitorFirst = -1;       // the two byte-sized fields of the chosen monitor record
    int32_t m_nMonitorSecond = -1;
    int32_t m_nRefreshRate = -1;
    // Values the engine boot passes on to the renderer as they stand.
    int64_t m_nBootValue0 = 0xFFFFFFFF;
    bool m_bBootFlag = true;
    int32_t m_nBootValue1 = -1;
    int32_t m_nBootValue2 = 0;
    uint32_t m_nBootValue3 = 0x10001;
    uint16_t m_nPixelFormat = 0;        // 28: eight-bit RGBA, unsigned normalised
    int32_t m_nBootValue4 = 0;
    uint8_t m_nFlags = 0;               // the three low bits are read by the boot
};
