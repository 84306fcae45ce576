#pragma once
// The types the typed value stream's fuzz target and its seed writer share: a record that uses
// every kind the stream knows (a base class, primitives of each width, enumerations of one and
// four bytes, strings, arrays of records and of numbers, variants, a TypeID, maps and a dynamic
// object), registered once together with the serializer's test types.
#include <cstdint>

#include "runtime/core/containers/TMap.h"
#include "runtime/core/reflection/TypeOperations.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "system/serializer/SerializerTestTypes.h"

namespace typed_stream_fuzz {

enum EFuzzSmall : uint8_t { eFuzzSmallA = 1, eFuzzSmallB = 200 };
enum EFuzzMood : int32_t { eFuzzCalm = 0, eFuzzAngry = -7, eFuzzSleepy = 70000 };

struct SFuzzItem {
    int32_t m_nId = 0;
    ZString m_sLabel;
    EFuzzSmall m_eSmall = eFuzzSmallA;
    bool operator==(const SFuzzItem& other) const {
        return m_nId == other.m_nId && m_sLabel == other.m_sLabel && m_eSmall == other.m_eSmall;
    }
};

struct SFuzzBase {
    int64_t m_nSeed = 0;
    float m_fScale = 1.0f;
};

// Described as derived from SFuzzBase (the base part at offset 0).
struct SFuzzRecord {
    SFuzzBase m_Base;
    bool m_bFlag = false;
    uint16_t m_nSmall = 0;
    double m_fValue = 0.0;
    char m_cLetter = 'a';
    EFuzzMood m_eMood = eFuzzCalm;
    ZString m_sTitle;
    TArray<SFuzzItem> m_aItems;
    TArray<int32_t> m_aNumbers;
    ZVariant m_Held;
    TArray<ZVariant> m_aVariants;
    TypeID m_pType = nullptr;
    TMap<ZString, ZString> m_Names;
    TMap<ZString, ZVariant> m_Values;
    ZDynamicObject m_Data;

    // For the equality operation of TArray<SFuzzRecord>; compares the plain members only.
    bool operator==(const SFuzzRecord& other) const {
        return m_Base.m_nSeed == other.m_Base.m_nSeed && m_bFlag == other.m_bFlag && m_nSmall == other.m_nSmall &&
               m_sTitle == other.m_sTitle && m_aItems == other.m_aItems && m_aNumbers == other.m_aNumbers;
    }
};

inline const SEnumEntry s_aSmallEntries[] = {{"eFuzzSmallA", eFuzzSmallA}, {"eFuzzSmallB", eFuzzSmallB}};
inline const SEnumEntry s_aMoodEntries[] = {
    {"eFuzzCalm", eFuzzCalm}, {"eFuzzAngry", eFuzzAngry}, {"eFuzzSleepy", eFuzzSleepy}};
inline constinit STypeNameBuffer s_SmallName("EFuzzSmall");
inline constinit STypeNameBuffer s_MoodName("EFuzzMood");
inline constinit ZEnumTypeInfo s_SmallType = MakeEnumTypeInfo<EFuzzSmall>(s_SmallName, s_aSmallEntries);
inline constinit ZEnumTypeInfo s_MoodType = MakeEnumTypeInfo<EFuzzMood>(s_MoodName, s_aMoodEntries);

inline constinit STypeNameBuffer s_ItemName("SFuzzItem");
inline constinit STypeMember s_aItemMembers[] = {
    VANTOR_TYPE_MEMBER(SFuzzItem, m_nId),
    VANTOR_TYPE_MEMBER(SFuzzItem, m_sLabel),
    VANTOR_TYPE_MEMBER(SFuzzItem, m_eSmall),
};
inline constinit ZClassTypeInfo s_ItemType = MakeClassTypeInfo<SFuzzItem>(s_ItemName, s_aItemMembers);
inline constinit TTemplateTypeNameBuffer<1> s_ItemArrayName("TArray", TypeOf<SFuzzItem>());
inline constinit ZArrayTypeInfo s_ItemArrayType = MakeArrayTypeInfo<SFuzzItem>(s_ItemArrayName);
inline constinit TTemplateTypeNameBuffer<1> s_Int32ArrayName("TArray", TypeOf<int32_t>());
inline constinit ZArrayTypeInfo s_Int32ArrayType = MakeArrayTypeInfo<int32_t>(s_Int32ArrayName);

inline constinit STypeNameBuffer s_BaseName("SFuzzBase");
inline constinit STypeMember s_aBaseMembers[] = {
    VANTOR_TYPE_MEMBER(SFuzzBase, m_nSeed),
    VANTOR_TYPE_MEMBER(SFuzzBase, m_fScale),
};
inline constinit ZClassTypeInfo s_BaseType = MakeClassTypeInfo<SFuzzBase>(s_BaseName, s_aBaseMembers);

inline constinit STypeNameBuffer s_RecordName("SFuzzRecord");
inline constinit STypeMember s_aRecordMembers[] = {
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_bFlag),     VANTOR_TYPE_MEMBER(SFuzzRecord, m_nSmall),
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_fValue),    VANTOR_TYPE_MEMBER(SFuzzRecord, m_cLetter),
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_eMood),     VANTOR_TYPE_MEMBER(SFuzzRecord, m_sTitle),
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_aItems),    VANTOR_TYPE_MEMBER(SFuzzRecord, m_aNumbers),
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_Held),      VANTOR_TYPE_MEMBER(SFuzzRecord, m_aVariants),
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_pType),     VANTOR_TYPE_MEMBER(SFuzzRecord, m_Names),
    VANTOR_TYPE_MEMBER(SFuzzRecord, m_Values),    VANTOR_TYPE_MEMBER(SFuzzRecord, m_Data),
};
inline const STypeBase s_aRecordBases[] = {{TypeOf<SFuzzBase>(), 0}};
inline ZClassTypeInfo s_RecordType = MakeClassTypeInfo<SFuzzRecord>(s_RecordName, s_aRecordMembers);
inline constinit TTemplateTypeNameBuffer<1> s_RecordArrayName("TArray", TypeOf<SFuzzRecord>());
inline constinit ZArrayTypeInfo s_RecordArrayType = MakeArrayTypeInfo<SFuzzRecord>(s_RecordArrayName);

inline void RegisterTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterSerializerTestTypes();
    s_RecordType.m_nBaseCount = 1;
    s_RecordType.m_pBases = s_aRecordBases;
    ZTypeRegistry* registry = GetTypeRegistry();
    for (ZTypeInfo* type : {static_cast<ZTypeInfo*>(&s_SmallType), static_cast<ZTypeInfo*>(&s_MoodType),
                            static_cast<ZTypeInfo*>(&s_ItemType), static_cast<ZTypeInfo*>(&s_ItemArrayType),
                            static_cast<ZTypeInfo*>(&s_BaseType), static_cast<ZTypeInfo*>(&s_RecordType),
                            static_cast<ZTypeInfo*>(&s_RecordArrayType)}) {
        registry->RegisterType(type);
    }
    if (TypeOf<TArray<int32_t>>()->m_pTypeInfo == nullptr) registry->RegisterType(&s_Int32ArrayType);
}

} // namespace typed_stream_fuzz
