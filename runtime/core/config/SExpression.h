#pragma once
// A small evaluator of arithmetic expressions over 32-bit floats with named variables, for
// designer-written formulas ("x * 2 + sin(t)") and UI code. A text is compiled once into a
// postfix token list with its constant sub-expressions folded; the compiled form is then
// evaluated any number of times against a table of variable values.
//
// Grammar: numbers (digits and one '.'), variables (letters, digits and '_', starting with a
// letter or '_', at most 31 characters), parentheses, ',' between function arguments, the
// operators below and the functions of the function table (names are case-sensitive; a name
// that is no function is a variable).
//
//   operator    precedence   associativity
//   unary -     127          right          binds tighter than '^': -2^2 is 4
//   ^           40           right          2^3^2 is 2^9
//   * / %       20           left           x/0 and x%0 give 0
//   + -         10           left
//
// Errors carry a code (EExpressionError) and the 0-based character position of the fault (-1
// when there is none); FormatExpressionError shows the position counted from 1.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

enum EExpressionTokenKind : int32_t {
    eExpressionToken_Number = 0,   // m_fValue
    eExpressionToken_Operator = 1, // m_nIndex in the operator table
    eExpressionToken_Open = 2,     // '('
    eExpressionToken_Close = 3,    // ')'
    eExpressionToken_Function = 4, // m_nIndex in the function table
    eExpressionToken_Comma = 5,    // ','
    eExpressionToken_Variable = 6, // m_nIndex in the expression's variable names
};

struct SExpressionToken {
    int32_t m_nKind; // EExpressionTokenKind
    union {
        float m_fValue;
        int32_t m_nIndex;
    };
    int32_t m_nPosition; // in the source text; -1 for a value computed by folding or evaluation
};
static_assert(sizeof(SExpressionToken) == 12);

enum EExpressionError : int32_t {
    eExpressionError_Success = 0,
    eExpressionError_Syntax = 1,               // "Error in expression."
    eExpressionError_UnknownCharacter = 2,     // "An unrecognized character was found."
    eExpressionError_Parenthesis = 3,          // "Mismatched parenthesis."
    eExpressionError_Comma = 4,                // "Mismatched comma."
    eExpressionError_UnboundVariable = 5,      // "Unbound variable encountered."
    eExpressionError_MissingParameters = 6,    // "Not enough function parameters."
    eExpressionError_IdentifierTooLong = 7,    // "An identifier name is too long."
    eExpressionError_NumberTooLong = 8,        // "A numeric value has too many digits."
    eExpressionError_MisplacedSeparator = 9,   // "A numeric value has a misplaced decimal seperator."
};

struct SExpressionError {
    int32_t m_nCode = eExpressionError_Success;
    int32_t m_nPosition = -1;
};

// A compiled expression (postfix tokens and the variable names in order of first appearance);
// also the evaluation stack.
struct SExpression {
    TArray<SExpressionToken> m_aTokens;
    TArray<ZString> m_aVariableNames;
};

// Entry i of a variable table belongs to the expression's variable name i.
struct SExpressionVariable {
    ZString m_sName;
    float m_fValue = 0.0f;
    bool m_bBound = false;
};

// The longest variable or function name, and the longest run of digits and '.' of a number.
inline constexpr int32_t kMaxExpressionIdentifierLength = 31;
inline constexpr int32_t kMaxExpressionNumberLength = 32;

// Tokenizes, converts to postfix and folds constants. On success out holds the compiled form
// and error is success; an empty or blank source compiles to the number 0. On failure error is
// set and out is left as it was. "random()" is folded too: it is drawn once, here.
bool CompileExpression(const ZString& source, SExpression& out, SExpressionError& error);

// Runs the compiled tokens on the stack (emptied first); on success the stack holds what
// remains. Fails with code 5 for a variable without a bound table entry, 6 for an operator or
// function without enough operands on the stack.
bool EvaluateExpression(const SExpression& compiled, const TArray<SExpressionVariable>& variables, SExpression& stack,
                        SExpressionError& error);

// EvaluateExpression on a fresh stack; true with the result when exactly one number remains,
// else false with code 1 at position -1 (or the evaluation's own error).
bool EvaluateExpressionToFloat(const SExpression& compiled, const TArray<SExpressionVariable>& variables,
                               float& result, SExpressionError& error);

// One entry per variable name of the expression, in order, each 0 and not bound.
TArray<SExpressionVariable> MakeVariableTable(const SExpression& compiled);

// Binds the entry of that name to the value (appending a bound entry for a new name); returns
// the entry's index.
int32_t SetExpressionVariable(TArray<SExpressionVariable>& variables, const ZString& name, float value);

// A copy of first; then every bound entry of second is set into it, and every unbound entry of
// second whose name is missing is appended unbound with value 0.
TArray<SExpressionVariable> MergeVariableTables(const TArray<SExpressionVariable>& first,
                                                const TArray<SExpressionVariable>& second);

// The fixed text of an error code; "<Unknown error identifier>" for codes outside 0..9.
ZString GetExpressionErrorText(int32_t code);

// "<text> (at position <position + 1>)".
ZString FormatExpressionError(const SExpressionError& error);
