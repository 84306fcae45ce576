#pragma once
// Helpers of the survey tests: a fake machine (a tree laid out like /, a scripted source of the
// query helper and a stand-in desktop) that the survey reads while a fixture lives.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "application/survey/HardwareSurvey.h"
#include "platform/survey/DisplayDevices.h"
#include "platform/survey/ScriptedSurveySource.h"
#include "platform/survey/tests/SurveyTree.h"
#include "runtime/core/reflection/ZDynamicObject.h"

namespace survey_test {

using Property = std::pair<const char*, platform::SSurveyValue>;

inline platform::SSurveyObject Object(std::initializer_list<Property> properties) {
    platform::SSurveyObject object;
    for (const Property& property : properties) object.Set(property.first, property.second);
    return object;
}

inline platform::SSurveyValue Str(const char* text) { return platform::SSurveyValue::Text(text); }

class SurveyFixture : public testing::Test {
protected:
    void SetUp() override {
        SetHardwareSurveyRoot(m_Tree.Root().c_str());
        ClearHardwareSurveyErrors();
        platform::SetDesktopDisplaySource(&SurveyFixture::Desktop, this);
    }
    void TearDown() override {
        platform::SetDesktopDisplaySource(nullptr, nullptr);
        SetHardwareSurveyRoot(nullptr);
        ClearHardwareSurveyErrors();
    }

    static bool Desktop(std::vector<platform::SDesktopDisplay>* out, std::string* reason, void* context) {
        auto* self = static_cast<SurveyFixture*>(context);
        if (!self->m_bHasDesktop) {
            *reason = "no display";
            return false;
        }
        *out = self->m_aDesktop;
        return true;
    }

    void AddObject(const char* className, platform::SSurveyObject object,
                   platform::ESurveyNamespace space = platform::ESurveyNamespace::Cimv2) {
        m_Source.AddObject(space, className, std::move(object));
    }

    std::vector<std::string> ErrorMessages() const {
        std::vector<std::string> messages;
        const TArray<SSurveyError> errors = GetHardwareSurveyErrors();
        for (uint32_t i = 0; i < errors.Size(); ++i)
            messages.push_back(std::string(errors[i].m_sContext.CStr(), errors[i].m_sContext.Length()) + ": " +
                               std::string(errors[i].m_sMessage.CStr(), errors[i].m_sMessage.Length()));
        return messages;
    }

    SurveyTree m_Tree;
    platform::ScriptedSurveySource m_Source;
    platform::ScopedSurveySource m_Scope{&m_Source};
    bool m_bHasDesktop = true;
    std::vector<platform::SDesktopDisplay> m_aDesktop;
};

inline std::string S(const ZString& text) { return std::string(text.CStr(), text.Length()); }

inline std::vector<std::string> Keys(const ZDynamicObject& object) {
    std::vector<std::string> keys;
    if (const auto* members = object.GetMembers())
        for (uint32_t i = 0; i < members->Size(); ++i) keys.push_back(S((*members)[i].sKey));
    return keys;
}

inline std::string TextAt(const ZDynamicObject& object, const char* path) {
    const ZDynamicObject* value = object.GetByPath(ZString::FromCString(path));
    if (value == nullptr) return "<missing>";
    const ZString* text = value->GetValue().GetValue<ZString>();
    return text != nullptr ? S(*text) : "<not a text>";
}

inline double NumberAt(const ZDynamicObject& object, const char* path) {
    const ZDynamicObject* value = object.GetByPath(ZString::FromCString(path));
    if (value == nullptr) return -1.0;
    const double* number = value->GetValue().GetValue<double>();
    return number != nullptr ? *number : -2.0;
}

inline int BoolAt(const ZDynamicObject& object, const char* path) {
    const ZDynamicObject* value = object.GetByPath(ZString::FromCString(path));
    if (value == nullptr) return -1;
    const bool* flag = value->GetValue().GetValue<bool>();
    return flag != nullptr ? int(*flag) : -2;
}

} // namespace survey_test
