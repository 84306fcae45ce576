#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/core/config/SExpression.h"

namespace {

// Compiles and evaluates with no variables; NaN when either step fails.
float Eval(const char* source) {
    SExpression compiled;
    SExpressionError error;
    if (!CompileExpression(ZString::FromCString(source), compiled, error)) return NAN;
    float result = 0.0f;
    if (!EvaluateExpressionToFloat(compiled, MakeVariableTable(compiled), result, error)) return NAN;
    return result;
}

TEST(Expression, Values) {
    const struct {
        const char* m_pSource;
        float m_fResult;
    } cases[] = {
        {"1 + 2 * 3", 7.0f},
        {"(1 + 2) * 3", 9.0f},
        {"2^3^2", 512.0f},
        {"2 ^ 3 ^ 2", 512.0f},
        {"-2^2", 4.0f},
        {"-2 ^ 2", 4.0f},
        {"2 - -3", 5.0f},
        {"10 - 4 - 3", 3.0f},
        {"64 / 4 / 2", 8.0f},
        {"7 % 4", 3.0f},
        {"--3", 3.0f},
        {"-(2 + 3) * 2", -10.0f},
        {"max(1, 2)", 2.0f},
        {"min(1, 2)", 1.0f},
        {"clamp(5, 0, 3)", 3.0f},
        {"clamp(-1, 0, 3)", 0.0f},
        {"clamp(2, 0, 3)", 2.0f},
        {"lerp(0, 10, 2)", 10.0f},
        {"lerp(0, 10, 0.25)", 2.5f},
        {"lerp(0, 10, -1)", 0.0f},
        {"7 / 0", 0.0f},
        {"7 % 0", 0.0f},
        {"sqrt(-4)", 0.0f},
        {"sqrt(16)", 4.0f},
        {"atan2(0, -1)", 0.0f},
        {"round(2.5)", 3.0f},
        {"round(-2.5)", -2.0f},
        {"ceil(1.2)", 2.0f},
        {"floor(-1.2)", -2.0f},
        {"abs(-3)", 3.0f},
        {"sign(0)", 1.0f},
        {"sign(-0.5)", -1.0f},
        {"ln(0)", 0.0f},
        {"log10(1000)", 3.0f},
        {"log2(8)", std::log10(8.0f) * 3.321928f},
        {"deg(rad(180))", 180.0f * 0.017453292f * 57.295776f},
        {"max(1, max(2, 3)) * 2", 6.0f},
        {".5 + 1.", 1.5f},
        {".", 0.0f},
        {"", 0.0f},
        {"  \t ", 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Eval(c.m_pSource), c.m_fResult) << c.m_pSource;
}

TEST(Expression, CompileErrors) {
    const struct {
        const char* m_pSource;
        int32_t m_nCode;
        int32_t m_nPosition;
    } cases[] = {
        {"1.2.3", eExpressionError_MisplacedSeparator, 3},
        {"(1 + 2", eExpressionError_Parenthesis, 0},
        {"1 + 2)", eExpressionError_Parenthesis, 5},
        {"1, 2", eExpressionError_Comma, 1},
        {"+ 1", eExpressionError_MissingParameters, 0},
        {"3 $ 4", eExpressionError_UnknownCharacter, 2},
        {"max(1)", eExpressionError_MissingParameters, 0},
        {"123456789012345678901234567890123", eExpressionError_NumberTooLong, 0},
        {"1 + abcdefghijklmnopqrstuvwxyz123456", eExpressionError_IdentifierTooLong, 4},
    };
    for (const auto& c : cases) {
        SExpression compiled;
        compiled.m_aVariableNames.PushBack("untouched"_zs);
        SExpressionError error;
        EXPECT_FALSE(CompileExpression(ZString::FromCString(c.m_pSource), compiled, error)) << c.m_pSource;
        EXPECT_EQ(error.m_nCode, c.m_nCode) << c.m_pSource;
        EXPECT_EQ(error.m_nPosition, c.m_nPosition) << c.m_pSource;
        // The output is not written on failure.
        EXPECT_TRUE(compiled.m_aTokens.IsEmpty());
        EXPECT_EQ(compiled.m_aVariableNames.Size(), 1u);
    }
    // Limits: 32 digits and 31 identifier characters are still fine.
    EXPECT_FLOAT_EQ(Eval("00000000000000000000000000000001"), 1.0f);
    SExpression compiled;
    SExpressionError error;
    EXPECT_TRUE(CompileExpression("abcdefghijklmnopqrstuvwxyz_1234"_zs, compiled, error));
}

TEST(Expression, FormatsErrors) {
    SExpression compiled;
    SExpressionError error;
    ASSERT_FALSE(CompileExpression("1.2.3"_zs, compiled, error));
    EXPECT_STREQ(FormatExpressionError(error).CStr(),
                 "A numeric value has a misplaced decimal seperator. (at position 4)");
    EXPECT_STREQ(FormatExpressionError(SExpressionError{eExpressionError_Syntax, -1}).CStr(),
                 "Error in expression. (at position 0)");
    EXPECT_STREQ(GetExpressionErrorText(0).CStr(), "Success.");
    EXPECT_STREQ(GetExpressionErrorText(5).CStr(), "Unbound variable encountered.");
    EXPECT_STREQ(GetExpressionErrorText(10).CStr(), "<Unknown error identifier>");
    EXPECT_STREQ(GetExpressionErrorText(-1).CStr(), "<Unknown error identifier>");
}

TEST(Expression, EvaluationErrors) {
    SExpression compiled;
    SExpressionError error;
    float result = 0.0f;

    ASSERT_TRUE(CompileExpression("1 2"_zs, compiled, error));
    EXPECT_FALSE(EvaluateExpressionToFloat(compiled, {}, result, error));
    EXPECT_EQ(error.m_nCode, eExpressionError_Syntax);
    EXPECT_EQ(error.m_nPosition, -1);

    // A capitalised function name is a variable followed by a list.
    ASSERT_TRUE(CompileExpression("Max(1, 2)"_zs, compiled, error));
    ASSERT_EQ(compiled.m_aVariableNames.Size(), 1u);
    EXPECT_STREQ(compiled.m_aVariableNames[0].CStr(), "Max");
    TArray<SExpressionVariable> variables = MakeVariableTable(compiled);
    EXPECT_FALSE(EvaluateExpressionToFloat(compiled, variables, result, error));
    EXPECT_EQ(error.m_nCode, eExpressionError_UnboundVariable);
    SetExpressionVariable(variables, "Max"_zs, 1.0f);
    EXPECT_FALSE(EvaluateExpressionToFloat(compiled, variables, result, error));
    EXPECT_EQ(error.m_nCode, eExpressionError_Syntax);
}

TEST(Expression, Variables) {
    SExpression compiled;
    SExpressionError error;
    ASSERT_TRUE(CompileExpression("x * 2 + y - x"_zs, compiled, error));
    EXPECT_EQ(error.m_nCode, eExpressionError_Success);
    ASSERT_EQ(compiled.m_aVariableNames.Size(), 2u); // in order of first appearance
    EXPECT_STREQ(compiled.m_aVariableNames[0].CStr(), "x");
    EXPECT_STREQ(compiled.m_aVariableNames[1].CStr(), "y");

    TArray<SExpressionVariable> variables = MakeVariableTable(compiled);
    ASSERT_EQ(variables.Size(), 2u);
    EXPECT_FALSE(variables[0].m_bBound);
    float result = 0.0f;
    EXPECT_FALSE(EvaluateExpressionToFloat(compiled, variables, result, error));
    EXPECT_EQ(error.m_nCode, eExpressionError_UnboundVariable);
    EXPECT_EQ(error.m_nPosition, 0);

    EXPECT_EQ(SetExpressionVariable(variables, "x"_zs, 4.0f), 0);
    EXPECT_FALSE(EvaluateExpressionToFloat(compiled, variables, result, error));
    EXPECT_EQ(error.m_nPosition, 8); // y
    EXPECT_EQ(SetExpressionVariable(variables, "y"_zs, 1.0f), 1);
    ASSERT_TRUE(EvaluateExpressionToFloat(compiled, variables, result, error));
    EXPECT_FLOAT_EQ(result, 5.0f);
    EXPECT_EQ(SetExpressionVariable(variables, "z"_zs, 9.0f), 2); // new names are appended, bound

    // The compiled form runs any number of times against new values.
    SetExpressionVariable(variables, "x"_zs, -1.0f);
    ASSERT_TRUE(EvaluateExpressionToFloat(compiled, variables, result, error));
    EXPECT_FLOAT_EQ(result, 0.0f);

    // A variable table for another expression: index i means that expression's name i.
    ASSERT_TRUE(CompileExpression("x * 2"_zs, compiled, error));
    TArray<SExpressionVariable> table = MakeVariableTable(compiled);
    SetExpressionVariable(table, "x"_zs, 4.0f);
    ASSERT_TRUE(EvaluateExpressionToFloat(compiled, table, result, error));
    EXPECT_FLOAT_EQ(result, 8.0f);
}

TEST(Expression, ConstantsAreFolded) {
    SExpression compiled;
    SExpressionError error;
    ASSERT_TRUE(CompileExpression("x + (2 * 3 - max(1, 4))"_zs, compiled, error));
    ASSERT_EQ(compiled.m_aTokens.Size(), 3u); // x 2 +
    EXPECT_EQ(compiled.m_aTokens[1].m_nKind, eExpressionToken_Number);
    EXPECT_FLOAT_EQ(compiled.m_aTokens[1].m_fValue, 2.0f);
    EXPECT_EQ(compiled.m_aTokens[1].m_nPosition, -1);
    EXPECT_EQ(compiled.m_aTokens[0].m_nPosition, 0);

    // random() is drawn once, at compilation.
    ASSERT_TRUE(CompileExpression("random()"_zs, compiled, error));
    ASSERT_EQ(compiled.m_aTokens.Size(), 1u);
    float first = -1.0f, second = -2.0f;
    ASSERT_TRUE(EvaluateExpressionToFloat(compiled, {}, first, error));
    ASSERT_TRUE(EvaluateExpressionToFloat(compiled, {}, second, error));
    EXPECT_EQ(first, second);
    EXPECT_GE(first, 0.0f);
    EXPECT_LE(first, 1.0f);
}

TEST(Expression, EvaluateLeavesTheRemainderOnTheStack) {
    SExpression compiled;
    SExpressionError error;
    ASSERT_TRUE(CompileExpression("1 2 + 3"_zs, compiled, error)); // 1, then 2 3 +
    SExpression stack;
    stack.m_aTokens.PushBack(SExpressionToken{}); // emptied first
    ASSERT_TRUE(EvaluateExpression(compiled, {}, stack, error));
    ASSERT_EQ(stack.m_aTokens.Size(), 2u);
    EXPECT_FLOAT_EQ(stack.m_aTokens[0].m_fValue, 1.0f);
    EXPECT_FLOAT_EQ(stack.m_aTokens[1].m_fValue, 5.0f);
}

TEST(Expression, MergesVariableTables) {
    TArray<SExpressionVariable> first;
    first.PushBack(SExpressionVariable{"a"_zs, 1.0f, true});
    first.PushBack(SExpressionVariable{"b"_zs, 0.0f, false});
    TArray<SExpressionVariable> second;
    second.PushBack(SExpressionVariable{"b"_zs, 2.0f, true});
    second.PushBack(SExpressionVariable{"a"_zs, 5.0f, false}); // unbound and present: ignored
    second.PushBack(SExpressionVariable{"c"_zs, 7.0f, false}); // unbound and missing: appended as 0
    second.PushBack(SExpressionVariable{"d"_zs, 3.0f, true});
    const TArray<SExpressionVariable> merged = MergeVariableTables(first, second);
    ASSERT_EQ(merged.Size(), 4u);
    const struct {
        const char* m_pName;
        float m_fValue;
        bool m_bBound;
    } expected[] = {{"a", 1.0f, true}, {"b", 2.0f, true}, {"c", 0.0f, false}, {"d", 3.0f, true}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(merged[i].m_sName.CStr(), expected[i].m_pName);
        EXPECT_EQ(merged[i].m_fValue, expected[i].m_fValue) << i;
        EXPECT_EQ(merged[i].m_bBound, expected[i].m_bBound) << i;
    }
}

} // namespace
