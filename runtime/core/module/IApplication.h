#pragma once
// The interface of the process's one application object. The module manager holds the current
// application (ZDummyApplication until the real one stores itself there) and calls it around every
// module's initialisation and shutdown; the rest of the program asks it for options, properties
// and the INI file object. Operations in slot order.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class IIniFile;
class IModule;
struct SMatrix43;

class IApplication {
public:
    virtual ~IApplication() = default;

    // Around the life of the modules (see ZModuleManager.h for the order).
    virtual void OnEngineInitializing() = 0;
    virtual void OnModulesInitialized() = 0;
    virtual void OnModulesShuttingDown() = 0;
    virtual void OnModulesShutDown() = 0;
    virtual void OnEngineStarting() = 0;
    virtual void OnEngineStarted() = 0;
    virtual void OnEngineStopping() = 0;
    virtual void OnEngineStopped() = 0;
    virtual void OnModuleInitializing(IModule* module) = 0;
    virtual void OnModuleInitialized(IModule* module) = 0;
    virtual void OnModuleShuttingDown(IModule* module) = 0;
    virtual void OnModuleShutDown(IModule* module) = 0;
    // Asked by the module manager for a module that is not registered.
    virtual void LoadModule(const ZString& name) = 0;

    // Options: text values by case-insensitive name; unset options read as the empty string.
    virtual void SetOption(const ZString& name, const ZString& value) = 0;
    virtual ZString GetOption(const ZString& name) = 0;
    virtual bool GetOptionBool(const ZString& name) = 0;
    virtual int32_t GetOptionInt(const ZString& name) = 0;

    virtual ZString GetProductName() = 0;
    virtual IIniFile* GetIniFile() = 0;
    virtual bool QueryFlag() = 0;
    virtual void Quit() = 0;
    // Draws the user's attention to the window.
    virtual void RequestAttention() = 0;

    // Properties that describe the running game ("Branch", "Scene", "BuildId" ...).
    virtual void SetProperty(const ZString& name, const ZString& value) = 0;
    virtual ZString GetProperty(const ZString& name) = 0;

    // The current camera's world transform, kept for crash reports.
    virtual void SetCameraTransform(const SMatrix43& transform) = 0;
    virtual const SMatrix43* GetCameraTransform() = 0;

    virtual bool IsNonInteractive() = 0;
    virtual void SendErrorReport(const ZString& channel, const ZString& message) = 0;
    // May write the sender address of an error report into the 256-byte buffer.
    virtual void FillReportSender(char* buffer) = 0;
    // Two hooks no application class of this program uses.
    virtual void ReservedHook1() = 0;
    virtual void ReservedHook2() = 0;
};
