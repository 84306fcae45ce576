#include "application/ZMainWindowServices.h"

#include "application/services/ApplicationOptions.h"

int32_t ZMainWindowServices::GetDisplaySetting(EDisplaySetting setting, bool) {
    // The option keys of the display settings table's rows.
    switch (setting) {
    case EDisplaySetting::ResolutionWidth: return GetApplicationOptionInt("RESOLUTIONWIDTH"_zs, 0);
    case EDisplaySetting::ResolutionHeight: return GetApplicationOptionInt("RESOLUTIONHEIGHT"_zs, 0);
    case EDisplaySetting::Refreshrate: return GetApplicationOptionInt("Refreshrate"_zs, 0);
    case EDisplaySetting::Fullscreen: return GetApplicationOptionInt("FullScreen"_zs, 0);
    case EDisplaySetting::ExclusiveFullscreen: return GetApplicationOptionInt("DXGIFullScreen"_zs, 0);
    case EDisplaySetting::Monitor: return GetApplicationOptionInt("Monitor"_zs, 0);
    case EDisplaySetting::WindowPosX: return GetApplicationOptionInt("WINDOW_X"_zs, 0);
    case EDisplaySetting::WindowPosY: return GetApplicationOptionInt("WINDOW_Y"_zs, 0);
    case EDisplaySetting::WindowWidth: return GetApplicationOptionInt("WINDOW_W"_zs, 0);
    case EDisplaySetting::WindowHeight: return GetApplicationOptionInt("WINDOW_H"_zs, 0);
    case EDisplaySetting::Stereoscopic: return GetApplicationOptionInt("Stereoscopic"_zs, 0);
    case EDisplaySetting::StereoStrength: return GetApplicationOptionInt("Stereo_Strength"_zs, 0);
    case EDisplaySetting::WindowMaximized: return GetApplicationOptionInt("WINDOW_MAXIMIZED"_zs, 0);
    case EDisplaySetting::FocusLoss: return 0;
    }
    return 0;
}
