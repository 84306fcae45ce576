#pragma once
// Test helpers (header only; include them from tests only): the one application object that
// tests use.
//
// ZTestApplication is the application base (properties, camera transform, option readers, error
// report) with the module hooks doing nothing, options kept by lower-cased name (an empty value
// removes one), no INI file object unless a test gives one, and a report sender a test may set.
// It is not the module manager's current application; ZScopedTestApplication
// (ZScopedTestApplication.h) is the same application installed as the current one while it lives.
#include <cstdio>
#include <string>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/module/TEmptyApplicationHooks.h"
#include "runtime/core/module/ZApplicationBase.h"

class ZTestApplication : public TEmptyApplicationHooks<ZApplicationBase> {
public:
    void SetOption(const ZString& name, const ZString& value) override {
        if (value.IsEmpty()) m_Options.Erase(name.ToLower());
        else m_Options.Insert(name.ToLower(), value);
    }
    ZString GetOption(const ZString& name) override {
        const ZString* value = m_Options.FindValue(name.ToLower());
        return value != nullptr ? *value : ZString();
    }
    void ClearOptions() { m_Options.Clear(); }

    IIniFile* GetIniFile() override { return m_pIniFile; }
    void Quit() override {}
    void FillReportSender(char* buffer) override {
        if (!m_sReportSender.empty()) std::snprintf(buffer, 256, "%s", m_sReportSender.c_str());
    }

    // What GetIniFile answers (not owned) and the sender address of error reports (none when empty).
    IIniFile* m_pIniFile = nullptr;
    std::string m_sReportSender;

private:
    TMap<ZString, ZString> m_Options;
};
