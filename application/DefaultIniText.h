#pragma once
// The built-in configuration: parsed into the application's INI file object before any file, so
// every file and the command line can override it.
inline constexpr char kDefaultIniText[] =
    "[application]\n"
    "DefaultActiveLocale=en\n"
    "DefaultActiveTextLocale=en\n"
    "SCENE_FILE=assembly:/_KVL/Scenes/Frontend/Boot.entity\n"
    "RUNTIME_PATH=runtime\n"
    "PROJECT_PATH=../\n"
    "NonInteractiveMode=false\n"
    "UseSteam=1\n"
    "ForceSteamAuthentication=true\n"
    "SkipSteamAuthentication=false\n"
    "PCNewFeatures=1\n"
    "PASSIVE=0\n"
    "ConsoleCmd Render_ShowDebug 0\n"
    "NO_RESOURCEDB=1\n"
    "USE_PACKAGE_FILES=1\n"
    "OnlineDisableAutoReconnect=1\n"
    "[Vantor5]\n"
    "usegamecontroller=1\n"
    "ConsoleCmd UI_EnableMouseEvents 0\n";
static_assert(sizeof(kDefaultIniText) - 1 == 437);
