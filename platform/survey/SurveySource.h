#pragma once
// Where the survey's facts come from: a source of objects by namespace and class, answered
// through the small query language of WqlQuery.h (ExecuteSurveyQuery).
//
// The system's source (SystemSurveySource.h) reads /proc, /sys, /etc/os-release, the CPUID
// instruction, statvfs and the network interfaces; a test installs a scripted one
// (ScriptedSurveySource.h) with SetSurveySource or ScopedSurveySource.
//
// Results are codes: 0 for success, else one of the error codes below.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/survey/SurveyValue.h"
#include "platform/survey/WqlQuery.h"

namespace platform {

// The namespaces: the general one, the storage one and the driver one.
enum class ESurveyNamespace : int32_t {
    Cimv2 = 0,
    Storage = 1,
    Wmi = 2,
};

constexpr int32_t kSurveyErrorFailed = int32_t(0x80004005);           // the source cannot be used
constexpr int32_t kSurveyErrorInvalidNamespace = int32_t(0x8004100E);
constexpr int32_t kSurveyErrorInvalidClass = int32_t(0x80041010);
constexpr int32_t kSurveyErrorInvalidQuery = int32_t(0x80041017);

class ISurveySource {
public:
    virtual ~ISurveySource() = default;

    // Whether the source can be used at all.
    virtual bool IsAvailable() = 0;
    // Opens a namespace: 0, or an error code.
    virtual int32_t Connect(ESurveyNamespace space) = 0;
    // Every object of the class, in the source's order. `condition` is the query's condition, or
    // null: a source may use it to make only the objects that can match (the caller filters the
    // results in any case). 0, or an error code (kSurveyErrorInvalidClass for an unknown class).
    virtual int32_t EnumerateClass(ESurveyNamespace space, const std::string& className,
                                   const SWqlCondition* condition, std::vector<SSurveyObject>* out) = 0;
    // The objects of `resultClass` associated with the object of `sourceClass` whose `sourceKey`
    // property is `sourceValue`. 0 (possibly with no objects), or an error code.
    virtual int32_t EnumerateAssociators(ESurveyNamespace space, const std::string& sourceClass,
                                         const std::string& sourceKey, const std::string& sourceValue,
                                         const std::string& resultClass, std::vector<SSurveyObject>* out) = 0;
};

// The system's source (one process-wide object, never destroyed).
ISurveySource* GetSystemSurveySource();
// The source in use.
ISurveySource* GetSurveySource();
// Installs a source (null puts the system's back); returns the one it replaces. Install and remove
// doubles while no survey runs.
ISurveySource* SetSurveySource(ISurveySource* source);

class ScopedSurveySource {
public:
    explicit ScopedSurveySource(ISurveySource* source) : m_pPrevious(SetSurveySource(source)) {}
    ~ScopedSurveySource() { SetSurveySource(m_pPrevious); }
    ScopedSurveySource(const ScopedSurveySource&) = delete;
    ScopedSurveySource& operator=(const ScopedSurveySource&) = delete;

private:
    ISurveySource* m_pPrevious;
};

// Runs a query against the source in use: the objects that match, in the source's order. A
// condition compares the property's text (numbers in decimal, flags as TRUE or FALSE) with the
// value without regard to letter case; objects without the property do not match. 0, or an error
// code (kSurveyErrorInvalidQuery for a text that does not parse).
int32_t ExecuteSurveyQuery(ESurveyNamespace space, const char* text, std::vector<SSurveyObject>* out);

} // namespace platform
