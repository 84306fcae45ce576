#include "application/ZMainWindowServices.h"

#include "application/ProgramStart.h"
#include "application/services/ApplicationOptions.h"

int32_t ZMainWindowServices::GetDisplaySetting(EDisplaySetting setting, bool) {
    // The option keys of the display settings table's rows.
    switch (setting) {
    case eDisplay_ResolutionWidth: return GetApplicationOptionInt("RESOLUTIONWIDTH"_zs, 0);
    case eDisplay_ResolutionHeight: return GetApplicationOptionInt("RESOLUTIONHEIGHT"_zs, 0);
    case eDisplay_Refreshrate: return GetApplicationOptionInt("Refreshrate"_zs, 0);
    case eDisplay_Fullscreen: return GetApplicationOptionInt("FullScreen"_zs, 0);
    case eDisplay_ExclusiveFullscreen: return GetApplicationOptionInt("DXGIFullScreen"_zs, 0);
    case eDisplay_Monitor: return GetApplicationOptionInt("Monitor"_zs, 0);
    case eDisplay_WindowPosX: return GetApplicationOptionInt("WINDOW_X"_zs, 0);
    case eDisplay_WindowPosY: return GetApplicationOptionInt("WINDOW_Y"_zs, 0);
    case eDisplay_WindowWidth: return GetApplicationOptionInt("WINDOW_W"_zs, 0);
    case eDisplay_WindowHeight: return GetApplicationOptionInt("WINDOW_H"_zs, 0);
    case eDisplay_Stereoscopic: return GetApplicationOptionInt("Stereoscopic"_zs, 0);
    case eDisplay_StereoStrength: return GetApplicationOptionInt("Stereo_Strength"_zs, 0);
    case eDisplay_WindowMaximized: return GetApplicationOptionInt("WINDOW_MAXIMIZED"_zs, 0);
    default: return 0;  // the other rows (focus loss among them) have no option of their own here
    }
}

int32_t ZMainWindowServices::TakeActivationRequests() { return ::TakeActivationRequests(); }
