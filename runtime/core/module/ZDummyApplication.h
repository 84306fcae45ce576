#pragma once
// The stand-in application the module manager holds until the real application stores itself:
// every operation does nothing and answers empty, false, 0 or null. Its LoadModule loads nothing,
// so looking up an unregistered module through it finds nothing.
#include "runtime/core/module/TEmptyApplicationHooks.h"

class ZDummyApplication : public TEmptyApplicationHooks<IApplication> {
public:
    void SetOption(const ZString&, const ZString&) override {}
    ZString GetOption(const ZString&) override { return ZString(); }
    bool GetOptionBool(const ZString&) override { return false; }
    int32_t GetOptionInt(const ZString&) override { return 0; }
    ZString GetProductName() override { return ZString(); }
    IIniFile* GetIniFile() override { return nullptr; }
    bool QueryFlag() override { return false; }
    void Quit() override {}
    void RequestAttention() override {}
    void SetProperty(const ZString&, const ZString&) override {}
    ZString GetProperty(const ZString&) override { return ZString(); }
    void SetCameraTransform(const SMatrix43&) override {}
    const SMatrix43* GetCameraTransform() override { return nullptr; }
    bool IsNonInteractive() override { return false; }
    void SendErrorReport(const ZString&, const ZString&) override {}
    void FillReportSender(char*) override {}
    void ReservedHook1() override {}
    void ReservedHook2() override {}
};

// The process's one dummy application, created on first use.
ZDummyApplication* GetDummyApplication();
