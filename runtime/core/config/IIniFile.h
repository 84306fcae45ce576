#pragma once
// The INI file interfaces. An INI file object holds named sections of key/value text, the
// "ConsoleCmd" lines met while reading, and the list of files read into it. ZIniFile is the one
// implementation (ZIniFile.h); ZIniFileSection the one implementation of a section.
//
// Section names and keys are case-sensitive and ordered byte-wise. Nothing here is thread-safe:
// the owner fills and reads an object on one thread or locks it.
#include <cstdint>

#include "runtime/core/config/TIniEnumerator.h"
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/string/ZString.h"

class ZFilePath;

class IIniFileSection {
public:
    virtual ~IIniFileSection() = default;
    virtual const ZString& GetName() const = 0;
    // The stored value, or the empty string when the key is missing.
    virtual const ZString& GetValue(const ZString& key) const = 0;
    // The default when the value is empty; true for "1" or "true" in any case; false for "0" or
    // "false" in any case; the default for anything else.
    virtual bool GetValueBool(const ZString& key, bool defaultValue) const = 0;
    // The value read as a decimal 32-bit integer (leading white space and a sign allowed, reading
    // stops at the first non-digit: "12abc" gives 12); the default when the value is empty, has
    // no digits at its start or lies outside the 32-bit range.
    virtual int32_t GetValueInt(const ZString& key, int32_t defaultValue) const = 0;
    // The keys in ascending byte order.
    virtual TIniEnumerator<ZString> GetKeys() const = 0;
};

// Singly owned: AddRef answers -1 and Release deletes the object.
class IIniFile : public IComponentInterface {
public:
    // Reads an enciphered text container (plain text files are refused) and parses it into this
    // object. False when the path was read into this object before, cannot be read, is not a
    // container or does not unwrap to text.
    virtual bool LoadFile(const ZFilePath& path) = 0;
    // Parses text from memory (relative includes are relative to the working folder); true.
    virtual bool ParseText(const ZString& text) = 0;
    // The section of exactly that name, or null.
    virtual IIniFileSection* GetSection(const ZString& name) = 0;
    // The sections in ascending name order.
    virtual TIniEnumerator<IIniFileSection*> GetSections() = 0;
    // The section's value for the key; the empty string when either is missing.
    virtual const ZString& GetValue(const ZString& section, const ZString& key) = 0;
    // The section's GetValueBool; the default when the section is missing.
    virtual bool GetValueBool(const ZString& section, const ZString& key, bool defaultValue) = 0;
    // Sets the key of the section (created when missing), replacing an old value; returns the
    // stored value. The section that parsed key lines go to does not change.
    virtual const ZString& SetValue(const ZString& section, const ZString& key, const ZString& value) = 0;
    // Appends a console command.
    virtual void AddConsoleCommand(const ZString& text) = 0;
    // The console commands in the order they were read or added.
    virtual TIniEnumerator<ZString> GetConsoleCommands() = 0;
    // The paths of the files read into this object, in reading order.
    virtual TIniEnumerator<ZString> GetLoadedFiles() = 0;

    static inline STypeID s_TypeID{};
    static TypeID StaticTypeID() { return &s_TypeID; }
};
