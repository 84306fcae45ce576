// The constructors of the core classes (each from one argument), which constructor conversion
// uses: ZTypeRegistry::FindConverter (source, class) picks the first constructor of the class
// that takes the source type.
#include <cstring>
#include <new>

#include "platform/os/FileTime.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZBitArray.h"
#include "runtime/core/io/ZFilePath.h"
#include "runtime/core/reflection/CoreTypes.h"
#include "runtime/core/reflection/TypeConverters.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZResourceID.h"
#include "runtime/core/string/ZString.h"

namespace {

#define CONSTRUCTOR VANTOR_CONSTRUCTOR_FUNCTION

constexpr uint32_t kReservedCharacters = 256;

// The registered layouts of the core classes that other modules define.
struct SComponentCreatorLayout {
    ZString m_sComponentName;
    TArray<ZVariant> m_aArgs;
};
static_assert(sizeof(SComponentCreatorLayout) == 40);
struct SER64Layout {
    uint64_t m_nEntityID;
    ZString m_sExposedEntity;
};
static_assert(sizeof(SER64Layout) == 24);
constexpr size_t kEntityPathSize = 96;

// ---- ZBitArray ----

// One bit per byte of the range, set when the byte is not zero (bit i in byte i / 8 at i mod 8).
CONSTRUCTOR void BitArrayFromBytes(void* destination, const SByteRange& range) {
    ZBitArray* bits = ::new (destination) ZBitArray();
    if (range.m_pBegin == nullptr || range.m_pEnd <= range.m_pBegin) return;
    const uint32_t count = uint32_t(range.m_pEnd - range.m_pBegin);
    bits->Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (range.m_pBegin[i] != 0) bits->SetBit(i, 1);
    }
}
CONSTRUCTOR void BitArrayCopy(void* destination, const ZBitArray& source) { ::new (destination) ZBitArray(source); }

// ---- ZPath, ZStringBuilder (one TArray<char>) ----

CONSTRUCTOR void PathCopy(void* destination, const ZPath& source) { ::new (destination) ZPath(source); }

// The text as a path: backslashes become slashes, runs of slashes become one, and one leading
// and one trailing slash are removed.
CONSTRUCTOR void PathFromString(void* destination, const ZString& text) {
    ZPath* path = ::new (destination) ZPath();
    TArray<char>& characters = path->m_value;
    characters.Reserve(text.Length());
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char c = text[i] == '\\' ? '/' : text[i];
        if (c == '/' && (characters.IsEmpty() || characters.Back() == '/')) continue; // leading or repeated
        characters.PushBack(c);
    }
    if (!characters.IsEmpty() && characters.Back() == '/') characters.PopBack();
}

CONSTRUCTOR void StringBuilderFromString(void* destination, const ZString& text) {
    TArray<char>* characters = ::new (destination) TArray<char>();
    characters->Reserve(text.Length() > kReservedCharacters ? text.Length() : kReservedCharacters);
    characters->AssignRange(text.CStr(), text.Length());
}
CONSTRUCTOR void StringBuilderCopy(void* destination, const void* source) {
    ::new (destination) TArray<char>(*static_cast<const TArray<char>*>(source));
}

// ---- ZComponentCreator ----

CONSTRUCTOR void ComponentCreatorFromString(void* destination, const ZString& name) {
    ::new (destination) SComponentCreatorLayout{name, TArray<ZVariant>()};
}

// ---- ZFilePath ----

CONSTRUCTOR void FilePathCopy(void* destination, const ZFilePath& source) { ::new (destination) ZFilePath(source); }
CONSTRUCTOR void FilePathFromString(void* destination, const ZString& text) { ::new (destination) ZFilePath(text); }

// ---- ZDynamicObject ----

// The variant invoker hands over the argument reference itself ({ZVariantRef or ZVariant, address
// of the argument}); these constructors look through such wrappers to the value they carry.
ZVariantRef Unwrap(ZVariantRef reference) {
    for (int depth = 0; depth < 8; ++depth) {
        const TypeID type = UnqualifiedType(reference.m_TypeID);
        if ((type != TypeOf<ZVariantRef>() && type != TypeOf<ZVariant>()) || reference.m_pData == nullptr) break;
        const ZVariantRef* inner = static_cast<const ZVariantRef*>(reference.m_pData);
        reference = ZVariantRef(inner->m_TypeID, inner->m_pData);
    }
    return reference;
}

// A copy of the referenced value; a referenced dynamic object gives the value it holds.
CONSTRUCTOR void DynamicObjectFromReference(void* destination, const ZVariantRef& argument) {
    ZDynamicObject* object = ::new (destination) ZDynamicObject();
    const ZVariantRef reference = Unwrap(argument);
    if (UnqualifiedType(reference.m_TypeID) == TypeOf<ZDynamicObject>()) {
        object->m_value = static_cast<const ZDynamicObject*>(reference.m_pData)->m_value;
    } else if (!reference.IsEmpty()) {
        object->m_value.Assign(reference.m_TypeID, reference.m_pData);
    }
}
CONSTRUCTOR void DynamicObjectFromVariant(void* destination, const ZVariant& argument) {
    const ZVariantRef reference = Unwrap(ZVariantRef(argument.m_pTypeID, argument.m_pData));
    ZVariant source;
    if (!reference.IsEmpty()) source.Assign(reference.m_TypeID, reference.m_pData);
    ::new (destination) ZDynamicObject(ZDynamicObject::CopyConstruct(source));
}
CONSTRUCTOR void DynamicObjectFromCString(void* destination, const char* text) {
    ::new (destination) ZDynamicObject(ZDynamicObject::FromCString(text));
}
CONSTRUCTOR void DynamicObjectCopy(void* destination, const ZDynamicObject& source) {
    ::new (destination) ZDynamicObject(source);
}

// ---- entity records ----

CONSTRUCTOR void EntityPathCopy(void* destination, const void* source) {
    std::memcpy(destination, source, kEntityPathSize);
}
CONSTRUCTOR void ER64FromID(void* destination, uint64_t entityID) {
    ::new (destination) SER64Layout{entityID, ZString()};
}

// ---- ZGuid, ZGuidString ----

CONSTRUCTOR void GuidFromString(void* destination, const ZString& text) {
    ZGuid* guid = ::new (destination) ZGuid();
    ZGuid::FromString(text, *guid);
}
CONSTRUCTOR void GuidStringCopy(void* destination, const ZGuidString& source) {
    ::new (destination) ZGuidString(source);
}
CONSTRUCTOR void GuidStringFromGuid(void* destination, const ZGuid& guid) { ::new (destination) ZGuidString(guid); }

// ---- ZResourceID ----

CONSTRUCTOR void ResourceIDCopy(void* destination, const ZResourceID& source) {
    ::new (destination) ZResourceID(source);
}
CONSTRUCTOR void ResourceIDFromString(void* destination, const ZString& text) {
    ::new (destination) ZResourceID(text);
}

// ---- ZTime (one uint64 of 100-nanosecond ticks since 1601) ----

CONSTRUCTOR void TimeFromTicks(void* destination, uint64_t ticks) { std::memcpy(destination, &ticks, sizeof ticks); }
// The file time of the calendar time; a record that names no valid time gives 0.
CONSTRUCTOR void TimeFromSystemTime(void* destination, const SSystemTime& time) {
    platform::SCalendarTime calendar;
    calendar.year = time.m_nYear;
    calendar.month = time.m_nMonth;
    calendar.day = time.m_nDay;
    calendar.hour = time.m_nHour;
    calendar.minute = time.m_nMinute;
    calendar.second = time.m_nSecond;
    calendar.milliseconds = time.m_nMilliseconds;
    uint64_t ticks = 0;
    if (!platform::CalendarTimeToFileTime(calendar, &ticks)) ticks = 0;
    std::memcpy(destination, &ticks, sizeof ticks);
}

#undef CONSTRUCTOR

struct SCoreConstructors {
    TypeID m_pType;
    STypeConstructor m_aConstructors[4];
    uint16_t m_nCount;
};

struct SCoreConstructorTable {
    SCoreConstructors m_aEntries[12];

    SCoreConstructorTable()
        : m_aEntries{
              {TypeOf<ZBitArray>(),
               {MakeTypeConstructor<SByteRange>(&BitArrayFromBytes), MakeTypeConstructor<ZBitArray>(&BitArrayCopy)},
               2},
              {TypeOf<ZPath>(), {MakeTypeConstructor<ZPath>(&PathCopy), MakeTypeConstructor<ZString>(&PathFromString)}, 2},
              {TypeOf<ZStringBuilder>(),
               {MakeTypeConstructor<ZString>(&StringBuilderFromString),
                MakeTypeConstructorByReference<ZStringBuilder>(&StringBuilderCopy)},
               2},
              {TypeOf<ZComponentCreator>(), {MakeTypeConstructor<ZString>(&ComponentCreatorFromString)}, 1},
              {TypeOf<ZFilePath>(),
               {MakeTypeConstructor<ZFilePath>(&FilePathCopy), MakeTypeConstructor<ZString>(&FilePathFromString)},
               2},
              {TypeOf<ZDynamicObject>(),
               {MakeTypeConstructor<ZVariantRef>(&DynamicObjectFromReference),
                MakeTypeConstructor<ZVariant>(&DynamicObjectFromVariant),
                MakeTypeConstructor<const char*>(&DynamicObjectFromCString),
                MakeTypeConstructor<ZDynamicObject>(&DynamicObjectCopy)},
               4},
              {TypeOf<ZEntityPath>(), {MakeTypeConstructorByReference<ZEntityPath>(&EntityPathCopy)}, 1},
              {TypeOf<ZER64>(), {MakeTypeConstructor<uint64_t>(&ER64FromID)}, 1},
              {TypeOf<ZGuid>(), {MakeTypeConstructor<ZString>(&GuidFromString)}, 1},
              {TypeOf<ZGuidString>(),
               {MakeTypeConstructor<ZGuidString>(&GuidStringCopy), MakeTypeConstructor<ZGuid>(&GuidStringFromGuid)},
               2},
              {TypeOf<ZResourceID>(),
               {MakeTypeConstructor<ZResourceID>(&ResourceIDCopy), MakeTypeConstructor<ZString>(&ResourceIDFromString)},
               2},
              {TypeOf<ZTime>(),
               {MakeTypeConstructor<uint64_t>(&TimeFromTicks), MakeTypeConstructor<SSystemTime>(&TimeFromSystemTime)},
               2},
          } {}
};

} // namespace

const STypeConstructor* GetCoreTypeConstructors(TypeID type, uint16_t* count) {
    static const SCoreConstructorTable s_Table;
    type = UnqualifiedType(type);
    for (const SCoreConstructors& entry : s_Table.m_aEntries) {
        if (entry.m_pType == type) {
            *count = entry.m_nCount;
            return entry.m_aConstructors;
        }
    }
    *count = 0;
    return nullptr;
}
