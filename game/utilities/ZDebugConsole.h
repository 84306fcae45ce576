#pragma once
// The text console: one input line, a history of entered lines and a scroll-back of output lines.
// Executing the input line splits it into words and runs the console command or config variable
// named by the first word (found by the hash of its name, case ignored). The application runs
// every "ConsoleCmd" line of its INI files and of its command line through ExecuteLine; other code
// prints into the scroll-back with Print (or DebugConsolePrint).
//
// Splitting: at most kMaxArguments words in a kArgumentBufferSize-byte buffer (longer text is cut);
// spaces and tabs separate words outside double quotes; a double quote toggles quoting and is not
// kept; a backslash before a double quote gives a literal double quote. One word is built in:
// "find" (any case), which answers that command search is not available.
//
// Not thread-safe: lines run on the thread that owns the console (the main thread).
#include <cstdint>

#include "game/utilities/ZCyclicBuffer.h"
#include "runtime/core/module/IComponentInterface.h"

class ZDebugConsole : public IComponentInterface {
public:
    static constexpr char kPrompt = '>';
    static constexpr int32_t kMaxInputLength = 255;
    static constexpr int32_t kMaxArguments = 8;
    static constexpr int32_t kArgumentBufferSize = 256;
    static constexpr int32_t kHistoryCapacity = 1024;
    static constexpr int32_t kOutputCapacity = 10240;
    static constexpr int32_t kPrintBufferSize = 1024;

    // The first console made becomes the process's console (GetDebugConsole) until it is destroyed.
    ZDebugConsole();
    ~ZDebugConsole() override;
    ZDebugConsole(const ZDebugConsole&) = delete;
    ZDebugConsole& operator=(const ZDebugConsole&) = delete;

    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override { return ReturnMinusOne(); }
    int32_t Release() override;
    void* QueryInterface(TypeID type) override;

    // Replaces the text after the prompt (cut to kMaxInputLength characters).
    void SetInputText(const char* text);
    // The text after the prompt.
    const char* GetInputText() const { return m_szInputLine + 1; }
    // The whole input line, prompt included.
    const char* GetInputLine() const { return m_szInputLine; }

    // Runs the input line: a non-empty text goes to the history; the words are split; without a
    // word nothing more happens (the input stays). Otherwise the line is printed, "find" is
    // answered or the named command runs (an unknown name does nothing), and the input is cleared.
    void Execute();
    // SetInputText(text), then Execute: how the application runs INI and command-line lines.
    void ExecuteLine(const char* text);

    // Adds text to the output: trailing line feeds and carriage returns are dropped, the rest is
    // split at line feeds and each non-empty line becomes one output line. Texts longer than
    // kPrintBufferSize - 1 characters are cut.
    void Print(const char* text);

    // Calls visit(const char* line) for every output line held, oldest first.
    template <typename Visit>
    void ForEachOutputLine(Visit visit) const {
        m_Output.ForEachRecord([&](const uint8_t* bytes, int32_t) { visit(reinterpret_cast<const char*>(bytes)); });
    }
    // Calls visit(const char* line) for every history line held, oldest first.
    template <typename Visit>
    void ForEachHistoryLine(Visit visit) const {
        m_History.ForEachRecord([&](const uint8_t* bytes, int32_t) { visit(reinterpret_cast<const char*>(bytes)); });
    }
    const ZCyclicBuffer& GetOutputBuffer() const { return m_Output; }
    const ZCyclicBuffer& GetHistoryBuffer() const { return m_History; }
    bool IsLineComplete() const { return m_bLineComplete; }

    // Splits text into at most kMaxArguments words inside buffer (see above); returns the count
    // and points words[i] into buffer.
    static int32_t SplitArguments(const char* text, char (&buffer)[kArgumentBufferSize], const char* (&words)[kMaxArguments]);

private:
    void AddRecord(ZCyclicBuffer& buffer, const char* text, int32_t length);

    char m_szInputLine[1 + kMaxInputLength + 1];
    ZCyclicBuffer m_History;
    ZCyclicBuffer m_Output;
    int32_t m_nHistoryCursor; // -1 while not browsing the history
    bool m_bLineComplete;
};

// The process's console, or null while there is none.
ZDebugConsole* GetDebugConsole();

// Prints on the process's console; nothing happens without one.
void DebugConsolePrint(const char* text);
