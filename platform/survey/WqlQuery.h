#pragma once
// The small subset of the query language the survey asks in:
//
//   SELECT * FROM <class> [WHERE <property> = <value>]
//   SELECT <property>, <property>, ... FROM <class> [WHERE <property> = <value>]
//   ASSOCIATORS OF {<class>.<key property>=<value>} WHERE ResultClass = <class>
//
// Keywords are matched without regard to letter case. A value is a quoted text ('...' or "...",
// in which a backslash makes the next character literal) or a bare word. Anything else does not
// parse.
#include <string>
#include <vector>

namespace platform {

struct SWqlCondition {
    std::string m_sProperty;
    std::string m_sValue;
};

struct SWqlQuery {
    enum class EKind { Select, Associators };
    EKind m_eKind = EKind::Select;
    // Select: the class, the properties asked for (empty for "*") and the optional condition.
    std::string m_sClass;
    std::vector<std::string> m_aProperties;
    bool m_bHasCondition = false;
    SWqlCondition m_Condition;
    // Associators: the source object's class, key and value, and the class of the results.
    std::string m_sSourceClass;
    std::string m_sSourceKey;
    std::string m_sSourceValue;
    std::string m_sResultClass;
};

// Parses the text; false (out unchanged) when it is not of the subset above.
bool ParseWqlQuery(const char* text, SWqlQuery* out);

// Quotes a value for a query text: in single quotes, with backslashes before quotes and
// backslashes, so that any text stays one value.
std::string QuoteWqlValue(const std::string& value);

} // namespace platform
