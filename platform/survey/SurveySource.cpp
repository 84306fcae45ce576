#include "platform/survey/SurveySource.h"

#include <strings.h>

#include <atomic>

#include "platform/survey/SystemSurveySource.h"

namespace platform {

namespace {

std::atomic<ISurveySource*> g_pSource{nullptr};

} // namespace

ISurveySource* GetSystemSurveySource() {
    static SystemSurveySource* s_source = new SystemSurveySource();
    return s_source;
}

ISurveySource* GetSurveySource() {
    ISurveySource* source = g_pSource.load();
    return source != nullptr ? source : GetSystemSurveySource();
}

ISurveySource* SetSurveySource(ISurveySource* source) {
    ISurveySource* previous = g_pSource.exchange(source);
    return previous != nullptr ? previous : GetSystemSurveySource();
}

int32_t ExecuteSurveyQuery(ESurveyNamespace space, const char* text, std::vector<SSurveyObject>* out) {
    out->clear();
    SWqlQuery query;
    if (!ParseWqlQuery(text, &query)) return kSurveyErrorInvalidQuery;
    ISurveySource* source = GetSurveySource();
    if (query.m_eKind == SWqlQuery::EKind::Associators) {
        return source->EnumerateAssociators(space, query.m_sSourceClass, query.m_sSourceKey, query.m_sSourceValue,
                                            query.m_sResultClass, out);
    }
    std::vector<SSurveyObject> objects;
    const int32_t result =
        source->EnumerateClass(space, query.m_sClass, query.m_bHasCondition ? &query.m_Condition : nullptr, &objects);
    if (result != 0) return result;
    for (SSurveyObject& object : objects) {
        if (query.m_bHasCondition) {
            const SSurveyValue* value = object.Get(query.m_Condition.m_sProperty);
            if (value == nullptr ||
                strcasecmp(value->ToComparableText().c_str(), query.m_Condition.m_sValue.c_str()) != 0)
                continue;
        }
        out->push_back(std::move(object));
    }
    return 0;
}

} // namespace platform
