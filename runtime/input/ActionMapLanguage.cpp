#include "runtime/input/ActionMapLanguage.h"

#include <charconv>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "platform/os/Process.h"
#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/ZActionMapTree.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/input/ZInputDevice.h"

namespace {

struct SKeyword {
    const char* m_pText;
    int32_t m_nKind;
};

constexpr SKeyword kKeywords[] = {
    {"tap", eToken_Tap},
    {"hold", eToken_Hold},
    {"release", eToken_Release},
    {"downedge", eToken_DownEdge},
    {"fasttap", eToken_FastTap},
    {"fireonceholddown", eToken_FireOnceHoldDown},
    {"holddown", eToken_HoldDown},
    {"clickhold", eToken_ClickHold},
    {"repeat", eToken_Repeat},
    {"press", eToken_Press},
    {"true", eToken_True},
    {"false", eToken_False},
    {"ana", eToken_Ana},
    {"anaraw", eToken_AnaRaw},
    {"rel", eToken_Rel},
    {"seq", eToken_Seq},
    {"get", eToken_Get},
    {"OR", eToken_Or},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

int32_t SingleCharacterKind(char c) {
    switch (c) {
    case '!': return eToken_Bang;
    case '&': return eToken_And;
    case '(': return eToken_OpenParen;
    case ')': return eToken_CloseParen;
    case '*': return eToken_Times;
    case '+': return eToken_Plus;
    case ',': return eToken_Comma;
    case '-': return eToken_Minus;
    case ';': return eToken_Semicolon;
    case '<': return eToken_Less;
    case '=': return eToken_Equals;
    case '>': return eToken_Greater;
    case '{': return eToken_OpenBrace;
    case '|': return eToken_Or;
    case '}': return eToken_CloseBrace;
    case '~': return eToken_Tilde;
    default: return -1;
    }
}

// The longest prefix that reads as a decimal number, by the C rule whatever the locale; 0 when
// none does or the value is out of range.
float ReadNumber(const char* text, size_t length) {
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(text, text + length, value, std::chars_format::general);
    if (result.ec != std::errc()) return 0.0f;
    return float(value);
}

class ZActionMapParser {
public:
    ZActionMapParser(ZInputActionManager& manager, SActionMapTokenizer& state) : m_Manager(manager), m_State(state) {}

    bool ParseStatements(bool inBlock) {
        for (;;) {
            const int32_t kind = Current();
            if (kind == eToken_End) return !inBlock;
            if (kind == eToken_CloseBrace) return inBlock;
            if (!ParseStatement()) return false;
        }
    }

private:
    int32_t Current() const { return m_State.m_Token.m_nKind; }
    void Next() { TokenizeActionMap(m_State, m_State.m_Token); }
    bool Expect(int32_t kind) {
        if (Current() != kind) return false;
        Next();
        return true;
    }

    struct SDepthGuard {
        explicit SDepthGuard(SActionMapTokenizer& state) : m_State(state) { ++m_State.m_nDepth; }
        ~SDepthGuard() { --m_State.m_nDepth; }
        bool TooDeep() const { return m_State.m_nDepth > kMaxActionMapNesting; }
        SActionMapTokenizer& m_State;
    };

    bool ParseStatement() {
        if (Current() != eToken_Identifier) return false;
        char name[SActionMapToken::kTextCapacity];
        std::memcpy(name, m_State.m_Token.m_szText, sizeof name);
        Next();
        if (!Expect(eToken_Equals)) return false;
        ZActionMapTree* map = m_Manager.GetCurrentMap();
        if (map == nullptr) return false;
        if (Current() == eToken_OpenBrace) {
            SDepthGuard guard(m_State);
            if (guard.TooDeep()) return false;
            Next();
            ZActionMapTree* block = map->FindChild(name);
            if (block == nullptr) {
                block = NewActionNode();
                if (block == nullptr) return false;
                block->SetName(name);
                map->AppendChild(block);
            }
            m_Manager.SetCurrentMap(block);
            const bool parsed = ParseStatements(true);
            m_Manager.SetCurrentMap(map);
            if (!parsed || !Expect(eToken_CloseBrace)) return false;
            return Expect(eToken_Semicolon);
        }
        ZActionMapTree* node = ParseExpression();
        if (node == nullptr) return false;
        if (!Expect(eToken_Semicolon)) {
            FreeActionSubtree(node);
            return false;
        }
        if (ZActionMapTree* old = map->FindChild(name)) {
            // A "get" of the new expression may point into the action it replaces.
            m_Manager.ClearReferencesInto(old, node);
            m_Manager.DestroyActionNode(old);
        }
        node->SetName(name);
        map->AppendChild(node);
        return true;
    }

    // "(" name "," name ")" into the two texts.
    bool ParseBinding(char (&device)[SActionMapToken::kTextCapacity], char (&control)[SActionMapToken::kTextCapacity]) {
        if (!Expect(eToken_OpenParen) || !ReadName(device) || !Expect(eToken_Comma) || !ReadName(control)) return false;
        return Expect(eToken_CloseParen);
    }

    bool ReadName(char (&out)[SActionMapToken::kTextCapacity]) {
        if (Current() != eToken_Identifier && Current() != eToken_Number) return false;
        std::memcpy(out, m_State.m_Token.m_szText, sizeof out);
        Next();
        return true;
    }

    static ZActionMapTree* MakeNode(uint8_t type) {
        ZActionMapTree* node = NewActionNode();
        if (node != nullptr) node->m_nType = type;
        return node;
    }

    ZActionMapTree* Fail(ZActionMapTree* node) {
        FreeActionSubtree(node);
        return nullptr;
    }

    ZActionMapTree* ParseExpression() {
        SDepthGuard guard(m_State);
        if (guard.TooDeep()) return nullptr;
        const int32_t kind = Current();
        switch (kind) {
        case eToken_True:
        case eToken_False:
        case eToken_Number: {
            ZActionMapTree* node = MakeNode(eActionNode_Constant);
            if (node == nullptr) return nullptr;
            node->m_fValue = kind == eToken_True ? 1.0f : kind == eToken_False ? 0.0f : m_State.m_Token.m_fNumber;
            Next();
            return node;
        }
        case eToken_Get: {
            ZActionMapTree* node = MakeNode(eActionNode_Get);
            if (node == nullptr) return nullptr;
            Next();
            char name[SActionMapToken::kTextCapacity];
            if (!Expect(eToken_OpenParen) || !ReadName(name) || !Expect(eToken_CloseParen)) return Fail(node);
            node->m_pReference = ZInputActionManager::FindActionNode(m_Manager.GetRoot(), name);
            return node;
        }
        case eToken_Tilde:
        case eToken_Bang: {
            Next();
            ZActionMapTree* operand = ParseExpression();
            if (operand != nullptr) operand->m_nFlags ^= eActionFlag_Negate;
            return operand;
        }
        case eToken_Or:
        case eToken_And:
        case eToken_Greater:
        case eToken_Less:
        case eToken_Plus:
        case eToken_Minus:
        case eToken_Times: {
            ZActionMapTree* node = MakeNode(OperatorType(kind));
            if (node == nullptr) return nullptr;
            Next();
            for (int32_t i = 0; i < 2; ++i) {
                ZActionMapTree* operand = ParseExpression();
                if (operand == nullptr) return Fail(node);
                node->AppendChild(operand);
            }
            return node;
        }
        case eToken_Tap:
        case eToken_Hold:
        case eToken_Release:
        case eToken_DownEdge:
        case eToken_FastTap:
        case eToken_HoldDown:
        case eToken_FireOnceHoldDown:
        case eToken_ClickHold:
        case eToken_Press:
        case eToken_Repeat:
        case eToken_Ana:
        case eToken_AnaRaw:
        case eToken_Rel: {
            ZActionMapTree* node = MakeNode(BindingType(kind));
            if (node == nullptr) return nullptr;
            Next();
            char device[SActionMapToken::kTextCapacity];
            char control[SActionMapToken::kTextCapacity];
            if (!ParseBinding(device, control)) return Fail(node);
            Bind(*node, device, control);
            return node;
        }
        case eToken_Seq: {
            ZActionMapTree* node = MakeNode(eActionNode_Sequence);
            if (node == nullptr) return nullptr;
            Next();
            if (!Expect(eToken_OpenParen)) return Fail(node);
            while (Current() != eToken_CloseParen) {
                ZActionMapTree* element = ParseExpression();
                if (element == nullptr) return Fail(node);
                node->AppendChild(element);
                if (Current() == eToken_Comma) {
                    Next();
                } else if (Current() != eToken_CloseParen) {
                    return Fail(node);
                }
            }
            Next();
            return node;
        }
        default: return nullptr;
        }
    }

    static uint8_t OperatorType(int32_t kind) {
        switch (kind) {
        case eToken_Or: return eActionNode_Or;
        case eToken_And: return eActionNode_And;
        case eToken_Greater: return eActionNode_Greater;
        case eToken_Less: return eActionNode_Less;
        case eToken_Plus: return eActionNode_Add;
        case eToken_Minus: return eActionNode_Subtract;
        default: return eActionNode_Multiply;
        }
    }

    static uint8_t BindingType(int32_t kind) {
        switch (kind) {
        case eToken_Tap: return eActionNode_Tap;
        case eToken_Hold: return eActionNode_Hold;
        case eToken_Release: return eActionNode_Release;
        case eToken_DownEdge: return eActionNode_DownEdge;
        case eToken_FastTap: return eActionNode_FastTap;
        case eToken_HoldDown: return eActionNode_HoldDown;
        case eToken_FireOnceHoldDown: return eActionNode_FireOnceHoldDown;
        case eToken_ClickHold: return eActionNode_ClickHold;
        case eToken_Press: return eActionNode_Press;
        case eToken_Repeat: return eActionNode_Repeat;
        case eToken_Ana: return eActionNode_Analog;
        case eToken_AnaRaw: return eActionNode_AnalogRaw;
        default: return eActionNode_Relative;
        }
    }

    // Finds the device and its button or axis; what is not found stays -1.
    static void Bind(ZActionMapTree& node, const char* device, const char* control) {
        int32_t deviceIndex = -1;
        int32_t controlIndex = -1;
        if (IInputDeviceManager* manager = GetInputDeviceManager()) {
            if (node.IsAxisNode()) {
                manager->FindAxis(device, control, deviceIndex, controlIndex);
            } else {
                manager->FindButton(device, control, deviceIndex, controlIndex);
            }
        }
        if (deviceIndex < 0) controlIndex = -1;
        node.m_nDevice = node.m_nParsedDevice = int16_t(deviceIndex);
        node.m_nButton = node.m_nParsedButton = int16_t(controlIndex);
    }

    ZInputActionManager& m_Manager;
    SActionMapTokenizer& m_State;
};

bool ParseText(ZInputActionManager& manager, const char* text) {
    if (text == nullptr) return false;
    manager.m_nParsedCharacters += int32_t(std::strlen(text));
    SActionMapTokenizer state;
    state.m_pCursor = text;
    TokenizeActionMap(state, state.m_Token);
    manager.SetCurrentMap(manager.GetRoot());
    const bool parsed = ParseActionMapStatements(manager, state);
    manager.SetCurrentMap(manager.GetRoot());
    return parsed;
}

} // namespace

SActionMapToken& TokenizeActionMap(SActionMapTokenizer& state, SActionMapToken& out) {
    const char*& cursor = state.m_pCursor;
    out.m_nKind = eToken_End;
    out.m_fNumber = 0.0f;
    out.m_szText[0] = '\0';
    if (cursor == nullptr) return out;
    for (;;) {
        while (IsBlank(*cursor)) ++cursor;
        if (cursor[0] != '/' || cursor[1] != '/') break;
        while (*cursor != '\0' && *cursor != '\n' && *cursor != '\r') ++cursor;
    }
    if (*cursor == '\0') return out;
    const int32_t single = SingleCharacterKind(*cursor);
    if (single >= 0) {
        out.m_nKind = single;
        out.m_szText[0] = *cursor;
        out.m_szText[1] = '\0';
        ++cursor;
        return out;
    }
    int32_t length = 0;
    while (length < SActionMapToken::kTextCapacity && IsWordCharacter(cursor[length])) ++length;
    if (length == 0 || length == SActionMapToken::kTextCapacity) {
        out.m_nKind = eToken_Invalid;
        cursor += length;
        return out;
    }
    std::memcpy(out.m_szText, cursor, size_t(length));
    out.m_szText[length] = '\0';
    cursor += length;
    const char first = out.m_szText[0];
    if ((first >= '0' && first <= '9') || first == '.') {
        out.m_nKind = eToken_Number;
        out.m_fNumber = ReadNumber(out.m_szText, size_t(length));
        return out;
    }
    out.m_nKind = eToken_Identifier;
    for (const SKeyword& keyword : kKeywords) {
        if (std::strcmp(out.m_szText, keyword.m_pText) == 0) {
            out.m_nKind = keyword.m_nKind;
            break;
        }
    }
    return out;
}

bool ParseActionMapStatements(ZInputActionManager& manager, SActionMapTokenizer& state) {
    return ZActionMapParser(manager, state).ParseStatements(false);
}

void ParseActionMapText(ZInputActionManager& manager, const char* text) {
    if (!ParseText(manager, text)) {
        platform::DebugOutput("Action map text does not parse: ");
        platform::DebugOutput(text != nullptr ? text : "(null)");
        platform::DebugOutput("\n");
        platform::TerminateProcess(-1);
    }
    IncrementActionMapGeneration();
}

bool TryParseActionMapText(ZInputActionManager& manager, const char* text) {
    const bool parsed = ParseText(manager, text);
    IncrementActionMapGeneration();
    return parsed;
}
