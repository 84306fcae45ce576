#pragma once
// ZResourceID: the text that names a resource, always lower-cased.
//
// A plain id names a file of an assembly ("assembly:/sound/global.wwisesoundbank"). A derived id
// names a resource made from another one and nests the base id in brackets, optionally followed
// by parameters in parentheses, then a dot and the extension, which is a type optionally preceded
// by a platform and "_":
//     "[assembly:/common/globalresources.ini].resourceidx"
//     "[assembly:/repository/kvl.repo](allfeatures).pc_repo"
// Parts taken out of an id share characters as ZString::Substring does: a part that runs to the
// end of a literal or borrowed id is a borrowed view, any other part is interned.
#include <cstdint>

#include "runtime/core/string/ZString.h"

class ZResourceID {
public:
    ZResourceID() = default;
    // The lower-cased copy of the text.
    explicit ZResourceID(const ZString& text) : m_sURI(text.ToLower()) {}
    explicit ZResourceID(const char* text) : m_sURI(ZString::FromCString(text).ToLower()) {}

    const ZString& GetURI() const { return m_sURI; }

    // "[" base "]" ["(" parameters ")"] "." [platform "_"] type, lower-cased.
    static ZResourceID MakeDerived(const ZString& base, const ZString& type, const ZString& parameters,
                                   const ZString& platform);

    bool IsDerived() const { return !m_sURI.IsEmpty() && m_sURI[0] == '['; }
    // The position after the "]" that closes the first "[" (or after a "(...)" group directly
    // following it); 0 for an id that is not derived or whose first "[" is not closed.
    int32_t GetDerivationEnd() const;
    // Position of the closing character that matches the first opening character at or after
    // offset (nesting counted), or -1.
    int32_t FindMatching(int32_t offset, char opening, char closing) const;
    // The type of the extension ("repo" of ".pc_repo"); empty when there is no extension.
    ZString GetType() const;
    // The platform of the extension ("pc" of ".pc_repo"); empty when the extension has none.
    ZString GetPlatform() const;
    // The id with its extension replaced (or ".extension" appended when it has none).
    ZResourceID ReplaceExtension(const ZString& extension) const;
    // The id without the "?" query that follows its derivation.
    ZResourceID WithoutQuery() const;
    // The innermost base id of a derived id; the id itself when it is not derived.
    ZResourceID GetRootResource() const;

    // Ids compare ignoring case.
    bool operator==(const ZResourceID& other) const { return m_sURI.CompareNoCase(other.m_sURI) == 0; }
    bool operator!=(const ZResourceID& other) const { return !(*this == other); }
    bool operator<(const ZResourceID& other) const { return m_sURI.CompareNoCase(other.m_sURI) < 0; }

private:
    // Position of the last of ".)]?:/" in the text, or -1.
    int32_t FindLastDelimiter() const;
    // The extension: the text after the last delimiter when that is a "." with text after it.
    ZString GetExtension() const;

    ZString m_sURI;
};

static_assert(sizeof(ZResourceID) == 16 && alignof(ZResourceID) == 8);

// The platform name of this program: "pc".
const ZString& GetPlatformName();
// "temporaryOnlineStorage:", the prefix that the storage-path resolver maps to a user folder.
const ZString& GetTemporaryOnlineStoragePrefix();
