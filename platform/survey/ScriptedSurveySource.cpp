#include "platform/survey/ScriptedSurveySource.h"

#include <strings.h>

#include <cctype>

namespace platform {

namespace {

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool SameNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

} // namespace

ScriptedSurveySource::ClassKey ScriptedSurveySource::Key(ESurveyNamespace space, const std::string& className) {
    return {int32_t(space), Lower(className)};
}

void ScriptedSurveySource::DeclareClass(ESurveyNamespace space, const std::string& className) {
    std::lock_guard<std::mutex> guard(m_Lock);
    (void)m_Classes[Key(space, className)];
}

void ScriptedSurveySource::AddObject(ESurveyNamespace space, const std::string& className, SSurveyObject object) {
    std::lock_guard<std::mutex> guard(m_Lock);
    object.m_sClass = className;
    m_Classes[Key(space, className)].push_back(std::move(object));
}

void ScriptedSurveySource::AddAssociator(ESurveyNamespace space, const std::string& sourceClass,
                                         const std::string& sourceKey, const std::string& sourceValue,
                                         const std::string& resultClass, SSurveyObject object) {
    std::lock_guard<std::mutex> guard(m_Lock);
    object.m_sClass = resultClass;
    m_Associators.push_back(SAssociator{int32_t(space), sourceClass, sourceKey, sourceValue, resultClass, std::move(object)});
    (void)m_Classes[Key(space, resultClass)];
}

void ScriptedSurveySource::SetAvailable(bool available) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_bAvailable = available;
}

void ScriptedSurveySource::FailConnect(ESurveyNamespace space, int32_t code) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ConnectFailures[int32_t(space)] = code;
}

void ScriptedSurveySource::FailClass(ESurveyNamespace space, const std::string& className, int32_t code) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ClassFailures[Key(space, className)] = code;
}

int32_t ScriptedSurveySource::GetConnectCalls() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_nConnectCalls;
}

int32_t ScriptedSurveySource::GetQueryCalls() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_nQueryCalls;
}

bool ScriptedSurveySource::IsAvailable() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_bAvailable;
}

int32_t ScriptedSurveySource::Connect(ESurveyNamespace space) {
    std::lock_guard<std::mutex> guard(m_Lock);
    ++m_nConnectCalls;
    const auto failure = m_ConnectFailures.find(int32_t(space));
    return failure != m_ConnectFailures.end() ? failure->second : 0;
}

int32_t ScriptedSurveySource::EnumerateClass(ESurveyNamespace space, const std::string& className,
                                             const SWqlCondition*, std::vector<SSurveyObject>* out) {
    std::lock_guard<std::mutex> guard(m_Lock);
    ++m_nQueryCalls;
    out->clear();
    const ClassKey key = Key(space, className);
    const auto failure = m_ClassFailures.find(key);
    if (failure != m_ClassFailures.end() && failure->second != 0) return failure->second;
    const auto found = m_Classes.find(key);
    if (found == m_Classes.end()) return kSurveyErrorInvalidClass;
    *out = found->second;
    return 0;
}

int32_t ScriptedSurveySource::EnumerateAssociators(ESurveyNamespace space, const std::string& sourceClass,
                                                   const std::string& sourceKey, const std::string& sourceValue,
                                                   const std::string& resultClass, std::vector<SSurveyObject>* out) {
    std::lock_guard<std::mutex> guard(m_Lock);
    ++m_nQueryCalls;
    out->clear();
    const ClassKey key = Key(space, resultClass);
    const auto failure = m_ClassFailures.find(key);
    if (failure != m_ClassFailures.end() && failure->second != 0) return failure->second;
    if (m_Classes.find(key) == m_Classes.end()) return kSurveyErrorInvalidClass;
    for (const SAssociator& association : m_Associators) {
        if (association.m_nSpace == int32_t(space) && SameNoCase(association.m_sSourceClass, sourceClass) &&
            SameNoCase(association.m_sSourceKey, sourceKey) && SameNoCase(association.m_sSourceValue, sourceValue) &&
            SameNoCase(association.m_sResultClass, resultClass))
            out->push_back(association.m_Object);
    }
    return 0;
}

} // namespace platform
