#include "platform/survey/WqlQuery.h"

#include <strings.h>

#include <cctype>

namespace platform {

namespace {

class Scanner {
public:
    explicit Scanner(const char* text) : m_p(text) {}

    void SkipBlanks() {
        while (*m_p == ' ' || *m_p == '\t' || *m_p == '\r' || *m_p == '\n') ++m_p;
    }
    bool AtEnd() {
        SkipBlanks();
        return *m_p == '\0';
    }
    // A keyword followed by something that cannot continue a word.
    bool Keyword(const char* word) {
        SkipBlanks();
        size_t n = 0;
        while (word[n] != '\0') ++n;
        if (strncasecmp(m_p, word, n) != 0) return false;
        const char next = m_p[n];
        if (std::isalnum(static_cast<unsigned char>(next)) || next == '_') return false;
        m_p += n;
        return true;
    }
    bool Char(char c) {
        SkipBlanks();
        if (*m_p != c) return false;
        ++m_p;
        return true;
    }
    bool Identifier(std::string* out) {
        SkipBlanks();
        const char* start = m_p;
        while (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_') ++m_p;
        if (m_p == start) return false;
        out->assign(start, size_t(m_p - start));
        return true;
    }
    bool Value(std::string* out) {
        SkipBlanks();
        out->clear();
        if (*m_p == '\'' || *m_p == '"') {
            const char quote = *m_p++;
            while (*m_p != quote) {
                if (*m_p == '\0') return false;
                if (*m_p == '\\') {
                    ++m_p;
                    if (*m_p == '\0') return false;
                }
                *out += *m_p++;
            }
            ++m_p;
            return true;
        }
        const char* start = m_p;
        while (*m_p != '\0' && *m_p != ' ' && *m_p != '\t' && *m_p != '}' && *m_p != '\r' && *m_p != '\n') ++m_p;
        if (m_p == start) return false;
        out->assign(start, size_t(m_p - start));
        return true;
    }

private:
    const char* m_p;
};

bool ParseSelect(Scanner& scan, SWqlQuery& query) {
    if (!scan.Char('*')) {
        do {
            std::string property;
            if (!scan.Identifier(&property)) return false;
            query.m_aProperties.push_back(property);
        } while (scan.Char(','));
    }
    if (!scan.Keyword("FROM") || !scan.Identifier(&query.m_sClass)) return false;
    if (scan.Keyword("WHERE")) {
        query.m_bHasCondition = true;
        if (!scan.Identifier(&query.m_Condition.m_sProperty) || !scan.Char('=') ||
            !scan.Value(&query.m_Condition.m_sValue))
            return false;
    }
    return scan.AtEnd();
}

bool ParseAssociators(Scanner& scan, SWqlQuery& query) {
    query.m_eKind = SWqlQuery::EKind::Associators;
    if (!scan.Keyword("OF") || !scan.Char('{') || !scan.Identifier(&query.m_sSourceClass) || !scan.Char('.') ||
        !scan.Identifier(&query.m_sSourceKey) || !scan.Char('=') || !scan.Value(&query.m_sSourceValue) ||
        !scan.Char('}'))
        return false;
    std::string resultClassKeyword;
    if (!scan.Keyword("WHERE") || !scan.Identifier(&resultClassKeyword) ||
        strcasecmp(resultClassKeyword.c_str(), "ResultClass") != 0 || !scan.Char('=') ||
        !scan.Identifier(&query.m_sResultClass))
        return false;
    return scan.AtEnd();
}

} // namespace

bool ParseWqlQuery(const char* text, SWqlQuery* out) {
    if (text == nullptr) return false;
    Scanner scan(text);
    SWqlQuery query;
    bool ok;
    if (scan.Keyword("SELECT")) ok = ParseSelect(scan, query);
    else if (scan.Keyword("ASSOCIATORS")) ok = ParseAssociators(scan, query);
    else ok = false;
    if (ok) *out = std::move(query);
    return ok;
}

std::string QuoteWqlValue(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace platform
