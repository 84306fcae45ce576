#pragma once
// ZDynamicObject: the engine's JSON-like value, held in one ZVariant. What it is follows from the
// held type:
//   null     void (the default-constructed value)
//   number   float64
//   boolean  bool
//   string   ZString
//   array    TArray<ZDynamicObject>
//   object   TArray<SDynamicObjectKeyValuePair>: members in the order they were added; lookups
//            are linear and the first member with the key wins; nothing prevents two members with
//            the same key (AddMember and AddArgs append without looking)
// Any other registered type may be held as well (a ZGuid, a ZGuidString, ...).
//
// Keys match when they share their characters or have the same length and bytes.
//
// Operations that add to an object or an array do nothing on a value of another kind. Lookups
// that find nothing give null, false or the shared empty value (Empty(), never changed).
//
// Not thread-safe: one owner at a time.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "runtime/core/containers/ContainerTraits.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/TypeID.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

struct SDynamicObjectKeyValuePair;

class ZDynamicObject {
public:
    using Members = TArray<SDynamicObjectKeyValuePair>;
    using Elements = TArray<ZDynamicObject>;
    // Registered as "ZDynamicObject.SArrayTypesRegistrar" (defined below).
    struct SArrayTypesRegistrar;

    // ---- construction and kind -------------------------------------------------------------

    // Null.
    constexpr ZDynamicObject() noexcept = default;
    // An empty object with room for reserveMembers members (none reserved for 0).
    explicit ZDynamicObject(uint32_t reserveMembers);
    // An empty array with room for reserveElements elements.
    static ZDynamicObject MakeArray(uint32_t reserveElements = 0);

    ZDynamicObject(const ZDynamicObject& other) : m_value(other.m_value) {}
    ZDynamicObject(ZDynamicObject&& other) noexcept : m_value(std::move(other.m_value)) {}
    ~ZDynamicObject() = default;
    // Nothing for self-assignment; the same held type assigns through the type's assign
    // operation, another type is copied in (ZVariant::operator=).
    ZDynamicObject& operator=(const ZDynamicObject& other) {
        m_value = other.m_value;
        return *this;
    }
    // Takes the other value over and leaves it null.
    ZDynamicObject& operator=(ZDynamicObject&& other) noexcept {
        m_value = std::move(other.m_value);
        return *this;
    }

    // A copy of the variant's value; a variant that holds a ZDynamicObject is unwrapped and that
    // value copied.
    static ZDynamicObject CopyConstruct(const ZVariant& source);
    // A ZString made from the text (interned); null for a null text.
    static ZDynamicObject FromCString(const char* text);
    // A copy of the value of the given type (ZVariant::Assign).
    static ZDynamicObject FromTypedValue(TypeID type, const void* value);
    static ZDynamicObject FromNumber(double number) { return FromTypedValue(TypeOf<double>(), &number); }
    static ZDynamicObject FromBool(bool value) { return FromTypedValue(TypeOf<bool>(), &value); }
    static ZDynamicObject FromString(const ZString& text) { return FromTypedValue(TypeOf<ZString>(), &text); }

    // Replace the value (releasing it) by an empty object or array, reserving n when not 0.
    void SetEmptyObject(uint32_t n = 0);
    void SetEmptyArray(uint32_t n = 0);
    // Back to null.
    void Clear() { m_value.Reset(); }

    // Elements of an array, members of an object, else 0.
    uint32_t Size() const;
    bool IsArray() const { return m_value.m_pTypeID == TypeOf<Elements>(); }
    bool IsObject() const { return m_value.m_pTypeID == TypeOf<Members>(); }
    bool IsNull() const { return m_value.IsEmpty(); }

    // The held member or element array, or null when the value is of another kind.
    Members* GetMembers() { return IsObject() ? static_cast<Members*>(m_value.m_pData) : nullptr; }
    const Members* GetMembers() const { return IsObject() ? static_cast<const Members*>(m_value.m_pData) : nullptr; }
    Elements* GetElements() { return IsArray() ? static_cast<Elements*>(m_value.m_pData) : nullptr; }
    const Elements* GetElements() const { return IsArray() ? static_cast<const Elements*>(m_value.m_pData) : nullptr; }

    TypeID GetTypeID() const { return m_value.m_pTypeID; }
    ZVariant& GetValue() { return m_value; }
    const ZVariant& GetValue() const { return m_value; }

    // The shared empty value that lookups return when they find nothing.
    static const ZDynamicObject& Empty();

    // ---- members (objects) -------------------------------------------------------------------

    // Finds the member or appends one with a null value, then assigns the value to it. Returns
    // this value.
    ZDynamicObject& Set(const ZString& key, const ZDynamicObject& value);
    // As Set, with a C-string key (interned when added); the value is moved in (left null).
    ZDynamicObject& SetByName(const char* key, ZDynamicObject& value);
    // Appends a member with the interned key and the moved value, without looking for the key.
    void AddMember(const char* key, ZDynamicObject& value);
    // Appends a member "args" with a copy of the value.
    void AddArgs(const ZDynamicObject& value);
    // When the member exists its value becomes the number; otherwise nothing.
    void SetNumberIfPresent(const ZString& key, double number);

    // The member's value, or the shared empty value.
    const ZDynamicObject& Get(const ZString& key) const;
    // The member's value, or null.
    ZDynamicObject* Find(const ZString& key);
    const ZDynamicObject* Find(const ZString& key) const;
    ZDynamicObject* Find(const char* key, size_t length);
    const ZDynamicObject* Find(const char* key, size_t length) const;
    // Copies the member's value into out and returns true; false when there is none.
    bool TryGet(const ZString& key, ZDynamicObject& out) const;
    // The member record, or null when the value is no object or has no such member.
    SDynamicObjectKeyValuePair* FindMember(const ZString& key);
    const SDynamicObjectKeyValuePair* FindMember(const ZString& key) const;

    // True when the value is a ZString with exactly these characters.
    bool EqualsString(const char* text) const;
    // A copy of the held string when the held type may be used as a ZString (ZString,
    // ZGuidString); otherwise a ZString that refers to defaultText as a static literal (not
    // copied: defaultText must outlive the result).
    ZString GetString(const char* defaultText) const;

    // ---- elements (arrays) -------------------------------------------------------------------

    // The element, or the shared empty value when the value is no array or index is too large.
    const ZDynamicObject& At(uint32_t index) const;
    // Appends a copy to the array.
    void Append(const ZDynamicObject& value);
    // Appends the value, moved in (left null).
    void AppendMoved(ZDynamicObject& value);

    // ---- paths ------------------------------------------------------------------------------
    // Member names separated by dots; no array indices, no escapes. "" is the value itself and
    // "a." is member a.

    ZDynamicObject* GetByPath(const ZString& path);
    const ZDynamicObject* GetByPath(const ZString& path) const;
    bool TryGetByPath(const ZString& path, ZDynamicObject& out) const;
    // Assigns the value at the path, creating the missing objects on the way. False when a value
    // on the way is no object.
    bool SetByPath(const ZString& path, const ZDynamicObject& value);
    // Calls visitor(ZDynamicObject&) -> bool on the value at the path and returns its result;
    // false when the path does not resolve.
    template <typename Visitor>
    bool VisitPath(const ZString& path, Visitor&& visitor) {
        ZDynamicObject* target = GetByPath(path);
        return target != nullptr && bool(visitor(*target));
    }

    // ---- text and reflection -------------------------------------------------------------------

    // Appends the compact text form (no white space): arrays "[a,b]", objects {"key":value},
    // null, numbers and booleans by their text conversion, strings quoted with '"', '\' and
    // control characters escaped; GUIDs quoted in their 8-4-4-4-12 form.
    void ToString(TArray<char>& out) const;
    ZString ToString() const;

    // Converts a reflected value into out: numbers, booleans and strings as themselves,
    // enumerations as numbers, classes as objects of their bases' and own properties, containers
    // as arrays. False (out unchanged or partly built) for any other type.
    static bool FromValue(TypeID type, const void* value, ZDynamicObject& out);

    // Copies the tree into destination (made an object or array of the source's kind when it is
    // not already one), turning GUID-like values (strings that parse as GUIDs, ZGuid values)
    // into ZGuidString values.
    static void CopyWithGuids(const ZDynamicObject& source, ZDynamicObject& destination);

    ZVariant m_value;
};
static_assert(sizeof(ZDynamicObject) == 16 && alignof(ZDynamicObject) == 8);

// One member of an object. Destroying it clears the value and releases the key.
struct SDynamicObjectKeyValuePair {
    ZString sKey;
    ZDynamicObject value;
};
static_assert(sizeof(SDynamicObjectKeyValuePair) == 32 && offsetof(SDynamicObjectKeyValuePair, sKey) == 0 &&
              offsetof(SDynamicObjectKeyValuePair, value) == 16);

// A variant's storage never points into the variant itself, so both move as bytes.
template <>
struct TIsBitwiseRelocatable<ZDynamicObject> : std::true_type {};
template <>
struct TIsBitwiseRelocatable<SDynamicObjectKeyValuePair> : std::true_type {};

// A record that names both array types of dynamic objects, so that registering it registers them.
struct ZDynamicObject::SArrayTypesRegistrar {
    Members _dummy;
    Elements _dummy2;
};
static_assert(sizeof(ZDynamicObject::SArrayTypesRegistrar) == 48 &&
              offsetof(ZDynamicObject::SArrayTypesRegistrar, _dummy2) == 24);
