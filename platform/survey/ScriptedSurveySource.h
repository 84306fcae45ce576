#pragma once
// A test double of the survey source: classes and objects a test declares, associations between
// objects, and failures on request. Install it with ScopedSurveySource (SurveySource.h).
//
// A class exists once it has been declared (DeclareClass) or has an object (AddObject); other
// classes answer kSurveyErrorInvalidClass. Associators answer the objects added with
// AddAssociator for exactly that source class, key, value and result class (compared without
// regard to letter case), and nothing otherwise.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/survey/SurveySource.h"

namespace platform {

class ScriptedSurveySource final : public ISurveySource {
public:
    void DeclareClass(ESurveyNamespace space, const std::string& className);
    // Appends an object (its class is set to className).
    void AddObject(ESurveyNamespace space, const std::string& className, SSurveyObject object);
    void AddAssociator(ESurveyNamespace space, const std::string& sourceClass, const std::string& sourceKey,
                       const std::string& sourceValue, const std::string& resultClass, SSurveyObject object);

    // The source as a whole is unavailable (IsAvailable answers false).
    void SetAvailable(bool available);
    // Connecting to the namespace answers the code (0 to succeed again).
    void FailConnect(ESurveyNamespace space, int32_t code);
    // Enumerating the class (and associators giving it) answers the code (0 to succeed again).
    void FailClass(ESurveyNamespace space, const std::string& className, int32_t code);

    // How often each operation was called.
    int32_t GetConnectCalls() const;
    int32_t GetQueryCalls() const;

    bool IsAvailable() override;
    int32_t Connect(ESurveyNamespace space) override;
    int32_t EnumerateClass(ESurveyNamespace space, const std::string& className, const SWqlCondition* condition,
                           std::vector<SSurveyObject>* out) override;
    int32_t EnumerateAssociators(ESurveyNamespace space, const std::string& sourceClass, const std::string& sourceKey,
                                 const std::string& sourceValue, const std::string& resultClass,
                                 std::vector<SSurveyObject>* out) override;

private:
    using ClassKey = std::pair<int32_t, std::string>;  // namespace, lower-case class name
    struct SAssociator {
        int32_t m_nSpace;
        std::string m_sSourceClass, m_sSourceKey, m_sSourceValue, m_sResultClass;
        SSurveyObject m_Object;
    };

    static ClassKey Key(ESurveyNamespace space, const std::string& className);

    mutable std::mutex m_Lock;
    std::map<ClassKey, std::vector<SSurveyObject>> m_Classes;
    std::vector<SAssociator> m_Associators;
    std::map<int32_t, int32_t> m_ConnectFailures;
    std::map<ClassKey, int32_t> m_ClassFailures;
    bool m_bAvailable = true;
    int32_t m_nConnectCalls = 0;
    int32_t m_nQueryCalls = 0;
};

} // namespace platform
