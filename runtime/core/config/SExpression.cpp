#include "runtime/core/config/SExpression.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/Random15.h"

namespace {

struct SOperatorInfo {
    const char* m_pName;
    int32_t m_nOperands;
    bool m_bRightAssociative;
    int32_t m_nPrecedence;
};

// In table order: the binary minus (2) is found before the unary one (6).
const SOperatorInfo s_aOperators[] = {
    {"^", 2, true, 40}, {"+", 2, false, 10}, {"-", 2, false, 10}, {"*", 2, false, 20},
    {"/", 2, false, 20}, {"%", 2, false, 20}, {"-", 1, true, 127},
};
constexpr int32_t kOperatorCount = int32_t(sizeof(s_aOperators) / sizeof(s_aOperators[0]));
constexpr int32_t kUnaryMinus = 6;

struct SFunctionInfo {
    const char* m_pName;
    int32_t m_nArguments;
};

const SFunctionInfo s_aFunctions[] = {
    {"max", 2},  {"min", 2},   {"clamp", 3}, {"round", 1}, {"ceil", 1},   {"floor", 1},
    {"abs", 1},  {"sign", 1},  {"rad", 1},   {"deg", 1},   {"lerp", 3},   {"random", 0},
    {"exp", 1},  {"ln", 1},    {"log10", 1}, {"log2", 1},  {"sqrt", 1},   {"sin", 1},
    {"cos", 1},  {"tan", 1},   {"asin", 1},  {"acos", 1},  {"atan", 1},   {"atan2", 2},
};
constexpr int32_t kFunctionCount = int32_t(sizeof(s_aFunctions) / sizeof(s_aFunctions[0]));

SExpressionToken MakeToken(int32_t kind, int32_t index, int32_t position) {
    SExpressionToken token;
    token.m_nKind = kind;
    token.m_nIndex = index;
    token.m_nPosition = position;
    return token;
}

SExpressionToken MakeNumber(float value, int32_t position) {
    SExpressionToken token;
    token.m_nKind = eExpressionToken_Number;
    token.m_fValue = value;
    token.m_nPosition = position;
    return token;
}

bool Fail(SExpressionError& error, int32_t code, int32_t position) {
    error.m_nCode = code;
    error.m_nPosition = position;
    return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsIdentifierChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

float FlipSign(float a) {
    uint32_t bits;
    memcpy(&bits, &a, 4);
    bits ^= 0x80000000u;
    memcpy(&a, &bits, 4);
    return a;
}

float ClearSign(float a) {
    uint32_t bits;
    memcpy(&bits, &a, 4);
    bits &= 0x7FFFFFFFu;
    memcpy(&a, &bits, 4);
    return a;
}

// True when a lies in [-2^31, 2^31), the range in which rounding to a whole number is done.
bool InIntegerRange(float a) { return a >= -2147483648.0f && a < 2147483648.0f; }

float ApplyOperator(int32_t index, const float* v) {
    const float a = v[0];
    const float b = index == kUnaryMinus ? 0.0f : v[1];
    switch (index) {
    case 0: return powf(a, b);
    case 1: return a + b;
    case 2: return a - b;
    case 3: return a * b;
    case 4: return (b == 0.0f || std::isnan(b)) ? 0.0f : a / b;
    case 5: return (b == 0.0f || std::isnan(b)) ? 0.0f : fmodf(a, b);
    default: return FlipSign(a);
    }
}

float ApplyFunction(int32_t index, const float* v) {
    const float a = v[0];
    switch (index) {
    case 0: return v[1] > a ? v[1] : a;
    case 1: return v[1] < a ? v[1] : a;
    case 2:
        if (a < v[1] || std::isnan(a)) return v[1];
        return a > v[2] ? v[2] : a;
    case 3: {
        const float x = a + 0.5f;
        return InIntegerRange(x) ? floorf(x) : x;
    }
    case 4: return InIntegerRange(a) ? ceilf(a) : a;
    case 5: return InIntegerRange(a) ? floorf(a) : a;
    case 6: return ClearSign(a);
    case 7: return a < 0.0f ? -1.0f : 1.0f;
    case 8: return a * 0.017453292f;
    case 9: return a * 57.295776f;
    case 10: {
        float t = v[2];
        if (std::isnan(t) || t < 0.0f) t = 0.0f;
        else if (t > 1.0f) t = 1.0f;
        return (v[1] - a) * t + a;
    }
    case 11: return float(platform::Random15()) * float(0x8001) / 1073741824.0f;
    case 12: return expf(a);
    case 13: return a > 0.0f ? logf(a) : 0.0f;
    case 14: return a > 0.0f ? log10f(a) : 0.0f;
    case 15: return a > 0.0f ? log10f(a) * 3.321928f : 0.0f;
    case 16: return a > 0.0f ? sqrtf(a) : 0.0f;
    case 17: return sinf(a);
    case 18: return cosf(a);
    case 19: return tanf(a);
    case 20: return asinf(a);
    case 21: return acosf(a);
    case 22: return atanf(a);
    default: return (a == 0.0f || std::isnan(a)) ? 0.0f : atan2f(a, v[1]);
    }
}

int32_t OperandCount(const SExpressionToken& token) {
    return token.m_nKind == eExpressionToken_Operator ? s_aOperators[token.m_nIndex].m_nOperands
                                                      : s_aFunctions[token.m_nIndex].m_nArguments;
}

float Apply(const SExpressionToken& token, const float* operands) {
    return token.m_nKind == eExpressionToken_Operator ? ApplyOperator(token.m_nIndex, operands)
                                                      : ApplyFunction(token.m_nIndex, operands);
}

bool Tokenize(const ZString& source, TArray<SExpressionToken>& tokens, TArray<ZString>& names, SExpressionError& error) {
    const char* text = source.CStr();
    const int32_t length = int32_t(strnlen(text, source.Length()));
    int32_t at = 0;
    for (;;) {
        while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
        if (at >= length) return true;
        const char c = text[at];
        if (c == '(' || c == ')' || c == ',') {
            const int32_t kind = c == '(' ? eExpressionToken_Open : c == ')' ? eExpressionToken_Close : eExpressionToken_Comma;
            tokens.PushBack(MakeToken(kind, 0, at));
            ++at;
            continue;
        }
        if (c == '-') {
            const int32_t last = tokens.IsEmpty() ? -1 : tokens.Back().m_nKind;
            if (last == -1 || last == eExpressionToken_Open || last == eExpressionToken_Operator ||
                last == eExpressionToken_Comma) {
                tokens.PushBack(MakeToken(eExpressionToken_Operator, kUnaryMinus, at));
                ++at;
                continue;
            }
        }
        if (c == '.' || IsDigit(c)) {
            const int32_t start = at;
            bool sawDot = false;
            while (at < length && (text[at] == '.' || IsDigit(text[at]))) {
                if (text[at] == '.') {
                    if (sawDot) return Fail(error, eExpressionError_MisplacedSeparator, at);
                    sawDot = true;
                }
                ++at;
            }
            if (at - start > kMaxExpressionNumberLength) return Fail(error, eExpressionError_NumberTooLong, start);
            char digits[kMaxExpressionNumberLength + 1];
            memcpy(digits, text + start, size_t(at - start));
            digits[at - start] = '\0';
            tokens.PushBack(MakeNumber(float(atof(digits)), start));
            continue;
        }
        int32_t op = 0;
        while (op < kOperatorCount && strncmp(text + at, s_aOperators[op].m_pName, strlen(s_aOperators[op].m_pName)) != 0) {
            ++op;
        }
        if (op < kOperatorCount) {
            tokens.PushBack(MakeToken(eExpressionToken_Operator, op, at));
            at += int32_t(strlen(s_aOperators[op].m_pName));
            continue;
        }
        const int32_t start = at;
        int32_t end = at;
        while (end < length && IsIdentifierChar(text[end])) ++end;
        const int32_t size = end - start;
        if (size > kMaxExpressionIdentifierLength) return Fail(error, eExpressionError_IdentifierTooLong, start);
        int32_t function = 0;
        while (function < kFunctionCount && !(int32_t(strlen(s_aFunctions[function].m_pName)) == size &&
                                              memcmp(s_aFunctions[function].m_pName, text + start, size_t(size)) == 0)) {
            ++function;
        }
        if (function < kFunctionCount) {
            tokens.PushBack(MakeToken(eExpressionToken_Function, function, start));
            at = end;
            continue;
        }
        if (!IsLetter(c) && c != '_') return Fail(error, eExpressionError_UnknownCharacter, at);
        const ZString name = ZString::FromBytes(text + start, uint32_t(size));
        int32_t index = 0;
        while (index < int32_t(names.Size()) && names[uint32_t(index)] != name) ++index;
        if (index == int32_t(names.Size())) names.PushBack(name);
        tokens.PushBack(MakeToken(eExpressionToken_Variable, index, start));
        at = end;
    }
}

bool ToPostfix(const TArray<SExpressionToken>& tokens, TArray<SExpressionToken>& output, SExpressionError& error) {
    TArray<SExpressionToken> stack;
    for (const SExpressionToken& token : tokens) {
        switch (token.m_nKind) {
        case eExpressionToken_Number:
        case eExpressionToken_Variable:
            output.PushBack(token);
            break;
        case eExpressionToken_Function:
        case eExpressionToken_Open:
            stack.PushBack(token);
            break;
        case eExpressionToken_Operator: {
            const SOperatorInfo& o = s_aOperators[token.m_nIndex];
            while (!stack.IsEmpty() && stack.Back().m_nKind == eExpressionToken_Operator) {
                const SOperatorInfo& t = s_aOperators[stack.Back().m_nIndex];
                if (!(t.m_nPrecedence > o.m_nPrecedence ||
                      (t.m_nPrecedence == o.m_nPrecedence && !o.m_bRightAssociative))) {
                    break;
                }
                output.PushBack(stack.Back());
                stack.PopBack();
            }
            stack.PushBack(token);
            break;
        }
        case eExpressionToken_Close:
            for (;;) {
                if (stack.IsEmpty()) return Fail(error, eExpressionError_Parenthesis, token.m_nPosition);
                if (stack.Back().m_nKind == eExpressionToken_Open) break;
                output.PushBack(stack.Back());
                stack.PopBack();
            }
            stack.PopBack();
            if (!stack.IsEmpty() && stack.Back().m_nKind == eExpressionToken_Function) {
                output.PushBack(stack.Back());
                stack.PopBack();
            }
            break;
        default: // ','
            for (;;) {
                if (stack.IsEmpty()) return Fail(error, eExpressionError_Comma, token.m_nPosition);
                if (stack.Back().m_nKind == eExpressionToken_Open) break;
                output.PushBack(stack.Back());
                stack.PopBack();
            }
            break;
        }
    }
    while (!stack.IsEmpty()) {
        const SExpressionToken& top = stack.Back();
        if (top.m_nKind == eExpressionToken_Open || top.m_nKind == eExpressionToken_Close) {
            return Fail(error, eExpressionError_Parenthesis, top.m_nPosition);
        }
        output.PushBack(top);
        stack.PopBack();
    }
    return true;
}

bool FoldConstants(TArray<SExpressionToken>& tokens, SExpressionError& error) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t i = 0; i < int32_t(tokens.Size()); ++i) {
            const SExpressionToken token = tokens[uint32_t(i)];
            if (token.m_nKind != eExpressionToken_Operator && token.m_nKind != eExpressionToken_Function) continue;
            const int32_t n = OperandCount(token);
            if (i < n) return Fail(error, eExpressionError_MissingParameters, token.m_nPosition);
            float operands[3] = {0.0f, 0.0f, 0.0f};
            bool allNumbers = true;
            for (int32_t k = 0; k < n; ++k) {
                const SExpressionToken& operand = tokens[uint32_t(i - n + k)];
                if (operand.m_nKind != eExpressionToken_Number) {
                    allNumbers = false;
                    break;
                }
                operands[k] = operand.m_fValue;
            }
            if (!allNumbers) continue;
            // The operands give way to the result, which takes the first operand's place.
            tokens[uint32_t(i)] = MakeNumber(Apply(token, operands), -1);
            for (int32_t k = 0; k < n; ++k) tokens.EraseAt(tokens.Begin() + (i - n));
            i -= n;
            changed = true;
        }
    }
    return true;
}

} // namespace

bool CompileExpression(const ZString& source, SExpression& out, SExpressionError& error) {
    TArray<SExpressionToken> tokens;
    TArray<ZString> names;
    if (!Tokenize(source, tokens, names, error)) return false;
    TArray<SExpressionToken> postfix;
    if (!ToPostfix(tokens, postfix, error)) return false;
    if (!FoldConstants(postfix, error)) return false;
    if (postfix.IsEmpty()) postfix.PushBack(MakeNumber(0.0f, -1));
    out.m_aTokens = static_cast<TArray<SExpressionToken>&&>(postfix);
    out.m_aVariableNames = static_cast<TArray<ZString>&&>(names);
    error = SExpressionError();
    return true;
}

bool EvaluateExpression(const SExpression& compiled, const TArray<SExpressionVariable>& variables, SExpression& stack,
                        SExpressionError& error) {
    TArray<SExpressionToken>& values = stack.m_aTokens;
    values.Reset();
    for (const SExpressionToken& token : compiled.m_aTokens) {
        switch (token.m_nKind) {
        case eExpressionToken_Number:
            values.PushBack(token);
            break;
        case eExpressionToken_Variable: {
            const uint32_t index = uint32_t(token.m_nIndex);
            if (token.m_nIndex < 0 || index >= variables.Size() || !variables[index].m_bBound) {
                return Fail(error, eExpressionError_UnboundVariable, token.m_nPosition);
            }
            values.PushBack(MakeNumber(variables[index].m_fValue, -1));
            break;
        }
        case eExpressionToken_Operator:
        case eExpressionToken_Function: {
            const int32_t n = OperandCount(token);
            if (int32_t(values.Size()) < n) return Fail(error, eExpressionError_MissingParameters, token.m_nPosition);
            float operands[3] = {0.0f, 0.0f, 0.0f};
            const uint32_t first = values.Size() - uint32_t(n);
            for (int32_t k = 0; k < n; ++k) {
                const SExpressionToken& operand = values[first + uint32_t(k)];
                if (operand.m_nKind != eExpressionToken_Number) {
                    return Fail(error, eExpressionError_Syntax, token.m_nPosition);
                }
                operands[k] = operand.m_fValue;
            }
            for (int32_t k = 0; k < n; ++k) values.PopBack();
            values.PushBack(MakeNumber(Apply(token, operands), -1));
            break;
        }
        default:
            return Fail(error, eExpressionError_Syntax, token.m_nPosition);
        }
    }
    error = SExpressionError();
    return true;
}

bool EvaluateExpressionToFloat(const SExpression& compiled, const TArray<SExpressionVariable>& variables,
                               float& result, SExpressionError& error) {
    SExpression stack;
    if (!EvaluateExpression(compiled, variables, stack, error)) return false;
    if (stack.m_aTokens.Size() != 1 || stack.m_aTokens[0].m_nKind != eExpressionToken_Number) {
        return Fail(error, eExpressionError_Syntax, -1);
    }
    result = stack.m_aTokens[0].m_fValue;
    return true;
}

TArray<SExpressionVariable> MakeVariableTable(const SExpression& compiled) {
    TArray<SExpressionVariable> table;
    table.Reserve(compiled.m_aVariableNames.Size());
    for (const ZString& name : compiled.m_aVariableNames) table.PushBack(SExpressionVariable{name, 0.0f, false});
    return table;
}

int32_t SetExpressionVariable(TArray<SExpressionVariable>& variables, const ZString& name, float value) {
    for (uint32_t i = 0; i < variables.Size(); ++i) {
        if (variables[i].m_sName == name) {
            variables[i].m_fValue = value;
            variables[i].m_bBound = true;
            return int32_t(i);
        }
    }
    variables.PushBack(SExpressionVariable{name, value, true});
    return int32_t(variables.Size()) - 1;
}

TArray<SExpressionVariable> MergeVariableTables(const TArray<SExpressionVariable>& first,
                                                const TArray<SExpressionVariable>& second) {
    TArray<SExpressionVariable> merged = first;
    for (const SExpressionVariable& entry : second) {
        if (entry.m_bBound) {
            SetExpressionVariable(merged, entry.m_sName, entry.m_fValue);
            continue;
        }
        bool present = false;
        for (const SExpressionVariable& existing : merged) present = present || existing.m_sName == entry.m_sName;
        if (!present) merged.PushBack(SExpressionVariable{entry.m_sName, 0.0f, false});
    }
    return merged;
}

ZString GetExpressionErrorText(int32_t code) {
    static const ZString s_aTexts[] = {
        "Success."_zs,
        "Error in expression."_zs,
        "An unrecognized character was found."_zs,
        "Mismatched parenthesis."_zs,
        "Mismatched comma."_zs,
        "Unbound variable encountered."_zs,
        "Not enough function parameters."_zs,
        "An identifier name is too long."_zs,
        "A numeric value has too many digits."_zs,
        "A numeric value has a misplaced decimal seperator."_zs,
    };
    if (code < 0 || code >= int32_t(sizeof(s_aTexts) / sizeof(s_aTexts[0]))) return "<Unknown error identifier>"_zs;
    return s_aTexts[code];
}

ZString FormatExpressionError(const SExpressionError& error) {
    // Built with plain string operations: "<text> (at position <n>)".
    char number[16];
    snprintf(number, sizeof number, "%d", error.m_nPosition + 1);
    return GetExpressionErrorText(error.m_nCode).Concat(" (at position ").Concat(number).Concat(")");
}
