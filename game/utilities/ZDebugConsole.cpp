#include "game/utilities/ZDebugConsole.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

std::atomic<ZDebugConsole*> s_pDebugConsole{nullptr};

const SInterfaceTableEntry kDebugConsoleInterfaces[] = {
    {TypeOf<ZDebugConsole>(), 0},
    {nullptr, 0},
};

} // namespace

ZDebugConsole::ZDebugConsole()
    : m_History(kHistoryCapacity), m_Output(kOutputCapacity), m_nHistoryCursor(-1), m_bLineComplete(false) {
    m_szInputLine[0] = kPrompt;
    m_szInputLine[1] = '\0';
    ZDebugConsole* expected = nullptr;
    s_pDebugConsole.compare_exchange_strong(expected, this, std::memory_order_acq_rel);
}

ZDebugConsole::~ZDebugConsole() {
    ZDebugConsole* expected = this;
    s_pDebugConsole.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

ZVariantRef ZDebugConsole::GetTypedSelf() { return {TypeOf<ZDebugConsole>(), this}; }

int32_t ZDebugConsole::Release() {
    DeleteObject(this);
    return 0;
}

void* ZDebugConsole::QueryInterface(TypeID type) { return QueryInterfaceTable(this, kDebugConsoleInterfaces, type); }

void ZDebugConsole::SetInputText(const char* text) {
    if (text == nullptr) text = "";
    const size_t length = strnlen(text, kMaxInputLength);
    memcpy(m_szInputLine + 1, text, length);
    m_szInputLine[1 + length] = '\0';
}

int32_t ZDebugConsole::SplitArguments(const char* text, char (&buffer)[kArgumentBufferSize],
                                      const char* (&words)[kMaxArguments]) {
    int32_t count = 0;
    int32_t used = 0;         // bytes of buffer taken
    int32_t wordStart = 0;    // where the current word begins in buffer
    bool quoted = false;
    const char* p = text != nullptr ? text : "";
    while (*p == ' ' || *p == '\t') ++p;

    auto endWord = [&]() {
        if (used > wordStart && count < kMaxArguments) {
            buffer[used++] = '\0';
            words[count++] = buffer + wordStart;
        }
        wordStart = used;
    };

    // One byte is always kept for the terminator of the word being built.
    for (; *p != '\0' && count < kMaxArguments; ++p) {
        const char c = *p;
        if (c == '\\' && p[1] == '"') {
            if (used < kArgumentBufferSize - 1) buffer[used++] = '"';
            ++p;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            endWord();
        } else if (used < kArgumentBufferSize - 1) {
            buffer[used++] = c;
        }
    }
    if (count < kMaxArguments) endWord();
    return count;
}

void ZDebugConsole::AddRecord(ZCyclicBuffer& buffer, const char* text, int32_t length) {
    uint8_t* record = buffer.Allocate(length + 1);
    if (record == nullptr) return;
    memcpy(record, text, static_cast<size_t>(length));
    record[length] = '\0';
}

void ZDebugConsole::Execute() {
    const char* text = GetInputText();
    if (text[0] != '\0') {
        AddRecord(m_History, text, static_cast<int32_t>(strlen(text)));
        m_nHistoryCursor = -1;
    }

    char buffer[kArgumentBufferSize];
    const char* words[kMaxArguments] = {};
    const int32_t count = SplitArguments(text, buffer, words);
    if (count == 0) return;

    Print(m_szInputLine);
    if (strcasecmp(words[0], "find") != 0) {
        if (ZConfigCommand* command = FindConfigCommand(HashConfigName(words[0]))) command->Execute(count, words);
    } else if (count < 2) {
        Print("Usage: 'find hest' Search for commands containing the word 'hest'");
    } else {
        char line[kPrintBufferSize];
        snprintf(line, sizeof(line), "Commands containing '%s'", words[1]);
        Print(line);
        Print("\tNone. Note that command search is disabled in Retail builds.");
    }

    m_szInputLine[1] = '\0';
    m_bLineComplete = true;
}

void ZDebugConsole::ExecuteLine(const char* text) {
    SetInputText(text);
    Execute();
}

void ZDebugConsole::Print(const char* text) {
    if (text == nullptr) return;
    char work[kPrintBufferSize];
    size_t length = strnlen(text, kPrintBufferSize - 1);
    memcpy(work, text, length);
    while (length > 0 && (work[length - 1] == '\n' || work[length - 1] == '\r')) --length;
    size_t start = 0;
    while (start < length) {
        size_t end = start;
        while (end < length && work[end] != '\n') ++end;
        if (end > start) AddRecord(m_Output, work + start, static_cast<int32_t>(end - start));
        start = end + 1;
    }
}

ZDebugConsole* GetDebugConsole() { return s_pDebugConsole.load(std::memory_order_acquire); }

void DebugConsolePrint(const char* text) {
    if (ZDebugConsole* console = GetDebugConsole()) console->Print(text);
}
