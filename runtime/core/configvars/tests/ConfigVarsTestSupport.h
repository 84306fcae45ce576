#pragma once
// Test helpers: a snapshot of every config value, put back when the snapshot goes, so that tests
// which set variables leave the catalogue as they found it; and a recording stand-in for the
// graphics settings manager.
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/core/config/ZConfigFloat.h"
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigString.h"
#include "runtime/core/configvars/GraphicsSettingsCommands.h"
#include "runtime/core/configvars/GraphicsSettingsTables.h"

class SConfigValueSnapshot {
public:
    SConfigValueSnapshot() {
        for (ZConfigCommand* p = GetConfigCommandList(); p != nullptr; p = p->GetNext()) {
            SValue value{p, 0, 0.0f, {}};
            switch (p->GetType()) {
            case eConfigType_Int: value.m_nInt = static_cast<ZConfigInt*>(p)->m_nValue; break;
            case eConfigType_Float: value.m_fFloat = static_cast<ZConfigFloat*>(p)->m_fValue; break;
            case eConfigType_String: memcpy(value.m_szText, static_cast<ZConfigString*>(p)->m_szValue, sizeof(value.m_szText)); break;
            default: continue;
            }
            m_Values.push_back(value);
        }
        memcpy(m_aQuality, g_aQualitySettings, sizeof(m_aQuality));
        memcpy(m_aDisplay, g_aDisplaySettings, sizeof(m_aDisplay));
    }
    ~SConfigValueSnapshot() { Restore(); }

    void Restore() {
        for (const SValue& value : m_Values) {
            switch (value.m_pObject->GetType()) {
            case eConfigType_Int: static_cast<ZConfigInt*>(value.m_pObject)->m_nValue = value.m_nInt; break;
            case eConfigType_Float: static_cast<ZConfigFloat*>(value.m_pObject)->m_fValue = value.m_fFloat; break;
            case eConfigType_String: memcpy(static_cast<ZConfigString*>(value.m_pObject)->m_szValue, value.m_szText, sizeof(value.m_szText)); break;
            default: break;
            }
        }
        // The rows hold static literals only, so their bytes can be put back as they were.
        memcpy(static_cast<void*>(g_aQualitySettings), m_aQuality, sizeof(m_aQuality));
        memcpy(static_cast<void*>(g_aDisplaySettings), m_aDisplay, sizeof(m_aDisplay));
    }

    // The objects whose value differs from the snapshot.
    std::vector<ZConfigCommand*> Changed() const {
        std::vector<ZConfigCommand*> changed;
        for (const SValue& value : m_Values) {
            bool same = true;
            switch (value.m_pObject->GetType()) {
            case eConfigType_Int: same = static_cast<ZConfigInt*>(value.m_pObject)->m_nValue == value.m_nInt; break;
            case eConfigType_Float: same = memcmp(&static_cast<ZConfigFloat*>(value.m_pObject)->m_fValue, &value.m_fFloat, 4) == 0; break;
            case eConfigType_String: same = strcmp(static_cast<ZConfigString*>(value.m_pObject)->m_szValue, value.m_szText) == 0; break;
            default: break;
            }
            if (!same) changed.push_back(value.m_pObject);
        }
        return changed;
    }

private:
    struct SValue {
        ZConfigCommand* m_pObject;
        int32_t m_nInt;
        float m_fFloat;
        char m_szText[ZConfigString::kCapacity];
    };
    std::vector<SValue> m_Values;
    alignas(SQualitySettingRow) unsigned char m_aQuality[sizeof(g_aQualitySettings)];
    alignas(SDisplaySettingRow) unsigned char m_aDisplay[sizeof(g_aDisplaySettings)];
};

// Records what the settings_ commands ask of the graphics settings manager; installed while it
// lives.
class ZRecordingSettingsTarget : public IGraphicsSettingsCommandTarget {
public:
    ZRecordingSettingsTarget() : m_pPrevious(SetGraphicsSettingsCommandTarget(this)) {}
    ~ZRecordingSettingsTarget() { SetGraphicsSettingsCommandTarget(m_pPrevious); }

    void QueueDisplayChange(uint32_t index, int32_t value) override { m_Queued.emplace_back(index, value); }
    void OnQualitySettingChanged() override { ++m_nQualityChanges; }

    std::vector<std::pair<uint32_t, int32_t>> m_Queued;
    int m_nQualityChanges = 0;

private:
    IGraphicsSettingsCommandTarget* m_pPrevious;
};

// Runs a command or sets a variable as the console does: the words, the first being the name.
inline ZConfigCommand* RunWords(std::vector<const char*> words) {
    ZConfigCommand* command = FindConfigCommandByName(words[0]);
    if (command != nullptr) command->Execute(static_cast<int32_t>(words.size()), words.data());
    return command;
}
