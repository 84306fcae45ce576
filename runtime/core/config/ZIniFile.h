#pragma once
// ZIniFile: the engine's INI file object (see IIniFile.h), and NewIniFile.
//
// Text format, line by line (lines end at '\n'; everything from the first '#' on is a comment,
// also inside a value; lines are trimmed of white space at both ends):
//   [name]              makes the section of that exact name current (found or created; the
//                       name is the text up to the last ']', not trimmed)
//   key = value         sets the key of the current section
//   key += text         appends the text to the key's value
//   key ,= text         appends the text, with a ',' when the value is not empty
//   ConsoleCmd text     (any case) appends the text to the console commands
//   !include path       (the line is lower-cased; the path may be in double quotes) loads
//                       another container into this object; a relative path is relative to
//                       the folder of the including file
// Key and ConsoleCmd lines before the first section header are ignored; so is every other line.
// The current section persists across parse calls and includes.
//
// Files on disk are read only as enciphered text containers (runtime/core/config/
// TextContainer.h); plain text is accepted only from memory (ParseText, e.g. the built-in
// default text). Each file is read into one object at most once: paths are compared in a
// canonical form ("." and ".." components resolved, '\' as '/'), so another spelling of a file
// already read, or being read, is refused, and includes nest at most kMaxIncludeDepth deep.
#include <cstdint>

#include "runtime/core/config/IIniFile.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/TMap.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/string/ZString.h"

class ZIniFileSection;

class ZIniFile final : public IIniFile {
public:
    // The deepest nesting of files being read at once (the outermost load counts as one).
    static constexpr int32_t kMaxIncludeDepth = 16;

    ZIniFile() = default;
    ~ZIniFile() override;
    ZIniFile(const ZIniFile&) = delete;
    ZIniFile& operator=(const ZIniFile&) = delete;

    // IComponentInterface: singly owned.
    ZVariantRef GetTypedSelf() override;
    int32_t AddRef() override;  // -1
    int32_t Release() override; // deletes the object; 0
    void* QueryInterface(TypeID type) override;

    bool LoadFile(const ZFilePath& path) override;
    bool ParseText(const ZString& text) override;
    IIniFileSection* GetSection(const ZString& name) override;
    TIniEnumerator<IIniFileSection*> GetSections() override;
    const ZString& GetValue(const ZString& section, const ZString& key) override;
    bool GetValueBool(const ZString& section, const ZString& key, bool defaultValue) override;
    const ZString& SetValue(const ZString& section, const ZString& key, const ZString& value) override;
    void AddConsoleCommand(const ZString& text) override;
    TIniEnumerator<ZString> GetConsoleCommands() override;
    TIniEnumerator<ZString> GetLoadedFiles() override;

    int32_t CountSections() const { return m_Sections.Count(); }
    const TArray<ZString>& GetConsoleCommandList() const { return m_aConsoleCommands; }
    const TArray<ZString>& GetLoadedFileList() const { return m_aLoadedFiles; }

    static inline STypeID s_TypeID{};
    static TypeID StaticTypeID() { return &s_TypeID; }

private:
    // Parses text read from the file at path (empty for text from memory).
    void Parse(const ZString& text, const ZFilePath& path);
    void ParseLine(const char* line, uint32_t length, const ZFilePath& path);
    void Include(const char* line, uint32_t length, const ZFilePath& path);
    ZIniFileSection* FindOrCreateSection(const ZString& name);

    TMap<ZString, IIniFileSection*> m_Sections; // owned; every one is a ZIniFileSection
    ZIniFileSection* m_pCurrentSection = nullptr;
    TArray<ZString> m_aConsoleCommands;
    TArray<ZString> m_aLoadedFiles;
    int32_t m_nLoadDepth = 0; // files being read right now (nested includes)
};

// A new, empty INI file object from the default allocator; Release deletes it.
ZIniFile* NewIniFile();

// The canonical spelling of a path under which a file is read at most once: the normalised
// path with "." components removed and ".." components resolved against the component before
// them (never above the root "/" or a drive or scheme such as "C:"; a relative path keeps the
// ".." it cannot resolve).
ZFilePath CanonicaliseIniPath(const ZFilePath& path);
