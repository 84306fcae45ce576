#pragma once
// The action-map language: named actions defined over keys, buttons and axes, for example
// "SkipLoadingInputDefinition={SkipLoadingAction=| release(kb,space) release(gc,b);};".
//
//   statements: statement* (up to the end of the text, or up to "}" inside a block)
//   statement:  identifier "=" ( expression | "{" statements "}" ) ";"
//   expression: true | false | number | get(name) | ~expr | !expr
//             | op expr expr            (op: | OR & > < + - *, prefix notation)
//             | tap|hold|release|downedge|fasttap|holddown|fireonceholddown|clickhold|press|repeat
//               "(" device "," button ")"
//             | ana|anaraw|rel "(" device "," axis ")"
//             | seq "(" [ expr { "," expr } [ "," ] ] ")"
//
// Blanks and "//" comments separate tokens; keywords are case-sensitive (only the upper-case OR
// is the operator). Numbers are read by the C rule, never by the locale. A statement replaces a
// same-named action of its map; a block adds its statements to a same-named map.
//
// Evaluation turns a node into this frame's digital or analog value, with the timing windows of
// its kind measured against the frame clock and the node's own stamp (the time it last fired).
#include <cstdint>

class ZActionMapTree;
class ZInputActionManager;

enum EActionMapTokenKind : int32_t {
    eToken_End = 0,
    eToken_Invalid = 1,  // an unrecognised character, or a word of 64 or more characters
    eToken_Semicolon = 2,
    eToken_Equals = 3,
    eToken_Comma = 4,
    eToken_OpenBrace = 5,
    eToken_CloseBrace = 6,
    eToken_OpenParen = 7,
    eToken_CloseParen = 8,
    eToken_True = 9,
    eToken_False = 10,
    eToken_Get = 11,
    eToken_Or = 12,
    eToken_And = 13,
    eToken_Greater = 14,
    eToken_Less = 15,
    eToken_Plus = 16,
    eToken_Minus = 17,
    eToken_Times = 18,
    eToken_Tilde = 19,
    eToken_Bang = 20,
    eToken_Identifier = 21,
    eToken_Number = 22,
    eToken_Tap = 23,
    eToken_Release = 24,
    eToken_DownEdge = 25,
    eToken_FastTap = 26,
    eToken_HoldDown = 27,
    eToken_FireOnceHoldDown = 28,
    eToken_ClickHold = 29,
    eToken_Press = 30,
    eToken_Hold = 31,
    eToken_Repeat = 32,
    eToken_Ana = 33,
    eToken_AnaRaw = 34,
    eToken_Rel = 35,
    eToken_Seq = 36,
};

struct SActionMapToken {
    static constexpr int32_t kTextCapacity = 64;
    int32_t m_nKind = eToken_End;
    float m_fNumber = 0.0f;
    char m_szText[kTextCapacity] = {};
};

struct SActionMapTokenizer {
    const char* m_pCursor = nullptr;  // into a zero-terminated text
    SActionMapToken m_Token;          // the current token
    int32_t m_nDepth = 0;             // nesting of expressions and blocks being parsed
};

// The fixed windows, in ticks of 2^-20 s.
inline constexpr int64_t kActionWindowTicks = 293601;       // 0.28 s
inline constexpr double kActionWindowTicksExact = 293601.28;
inline constexpr int64_t kHoldDownMarginTicks = 31457;      // 0.03 s
inline constexpr double kHoldDownMarginExact = 31457.28;
inline constexpr int64_t kRepeatIntervalTicks = 314572;     // 0.3 s
inline constexpr int64_t kFastRepeatIntervalTicks = 104857; // 0.1 s
inline constexpr int64_t kPressSettleTicks = 10485;         // 0.01 s
// Deeper nesting than this fails the parse (it would only exhaust the stack).
inline constexpr int32_t kMaxActionMapNesting = 256;

// Reads the next token at the cursor into `out` and moves the cursor past it; returns `out`.
SActionMapToken& TokenizeActionMap(SActionMapTokenizer& state, SActionMapToken& out);

// Parses statements up to the end of the text into the manager's current map. The caller has
// read the first token into the state. False on any missing or unexpected token (statements
// before it stay in the tree).
bool ParseActionMapStatements(ZInputActionManager& manager, SActionMapTokenizer& state);

// The usual entry: counts the text's characters, parses it from the root and increments the
// generation counter. A text that does not parse stops the program (exit code -1): built-in
// texts must parse.
void ParseActionMapText(ZInputActionManager& manager, const char* text);

// As ParseActionMapText, but a text that does not parse is reported by the result (the
// statements before the error stay). The generation counter is incremented either way.
bool TryParseActionMapText(ZInputActionManager& manager, const char* text);

// Whether the node is suppressed this frame: input disabled, a blocked map, the debug-key rules,
// or a blocked device.
bool IsActionNodeSuppressed(const ZActionMapTree* node);
// This frame's digital value; a node that fires is stamped with the current time.
bool EvaluateActionNode(ZActionMapTree* node);
// This frame's analog value.
float EvaluateActionNodeAnalog(ZActionMapTree* node);
