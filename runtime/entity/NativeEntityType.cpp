#include "runtime/entity/NativeEntityType.h"

#include "runtime/entity/EntityPinHandlers.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZEntityImpl.h"

namespace {

const ZClassTypeInfo* ClassOf(TypeID type) {
    const ZTypeInfo* info = GetTypeInfo(UnqualifiedType(type));
    return info != nullptr ? info->AsClass() : nullptr;
}

// Members without a property record of their own: how many, so that their plain records can be
// made in one array that never moves.
uint32_t CountPlainMembers(const ZClassTypeInfo* type) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < type->m_nBaseCount; ++i) {
        if (const ZClassTypeInfo* base = ClassOf(type->m_pBases[i].m_pType)) count += CountPlainMembers(base);
    }
    for (uint32_t i = 0; i < type->m_nMemberCount; ++i) {
        if (GetEntityPropertyRecord(type->m_pMembers[i]) == nullptr) ++count;
    }
    return count;
}

void AddProperties(const ZClassTypeInfo* type, int64_t base, SNativeEntityType& out) {
    for (uint32_t i = 0; i < type->m_nBaseCount; ++i) {
        if (const ZClassTypeInfo* baseType = ClassOf(type->m_pBases[i].m_pType)) {
            AddProperties(baseType, base + type->m_pBases[i].m_nOffset, out);
        }
    }
    ZEntityType& record = *out.m_pType;
    for (uint32_t i = 0; i < type->m_nMemberCount; ++i) {
        const STypeMember& member = type->m_pMembers[i];
        const SEntityPropertyRecord* property = GetEntityPropertyRecord(member);
        if (property == nullptr) {
            out.m_aPlainRecords.PushBack(
                SEntityPropertyRecord{member.m_pType, member.m_nOffset, member.m_nFlags, 0, nullptr, nullptr});
            property = &out.m_aPlainRecords.Back();
        }
        SEntityPropertyEntry entry;
        entry.m_pProperty = property;
        entry.m_nOffset = base + member.m_nOffset;
        entry.m_nPropertyID = member.m_nID;
        entry.m_nFlags = ComputePropertyEntryFlags(entry);
        record.EnsureOwnTables(ZEntityType::SHARED_PROPERTIES);
        record.m_pProperties->PushBack(entry);
        if ((entry.m_nFlags & ENTRY_ENTITY_REFERENCE) != 0) {
            record.EnsureOwnTables(ZEntityType::SHARED_ENTITY_REF_PROPERTIES);
            record.m_pEntityRefProperties->PushBack(entry);
        }
        if ((entry.m_nFlags & ENTRY_RESOURCE_REFERENCE) != 0) {
            record.EnsureOwnTables(ZEntityType::SHARED_RESOURCE_PROPERTIES);
            record.m_pResourceProperties->PushBack(entry);
        }
    }
}

} // namespace

void SNativeEntityType::Reset() {
    if (m_pType != nullptr) ZEntityType::Delete(m_pType);
    m_pType = nullptr;
    m_aPropertyPinHandlers.Clear();
    m_aPlainRecords.Clear();
    m_nReferenceOffset = -1;
}

int64_t GetEntityReferenceOffset(const ZTypeInfo* classType) {
    if (classType == nullptr || !classType->IsClass()) return -1;
    if (classType->m_pTypeID == TypeOf<ZEntityImpl>()) return int64_t(sizeof(void*));
    const int64_t implOffset = classType->FindInterfaceOffset(TypeOf<ZEntityImpl>());
    return implOffset < 0 ? -1 : implOffset + int64_t(sizeof(void*));
}

bool BuildNativeEntityType(const ZTypeInfo* classType, const TArray<SCppEntitySubsetInfo>* subsets,
                           SNativeEntityType& out) {
    out.Reset();
    const ZClassTypeInfo* type = classType != nullptr ? classType->AsClass() : nullptr;
    const int64_t referenceOffset = GetEntityReferenceOffset(classType);
    if (type == nullptr || referenceOffset < 0) return false;
    out.m_nReferenceOffset = referenceOffset;
    out.m_pType = ZEntityType::New(); // flags 0, no tables, no offsets, id 0x00000000FFFFFFFF
    ZEntityType& record = *out.m_pType;

    // Properties, base classes first.
    out.m_aPlainRecords.Reserve(CountPlainMembers(type), true);
    AddProperties(type, -referenceOffset, out);

    // Interfaces, then void for the start of the object.
    record.EnsureOwnTables(ZEntityType::SHARED_INTERFACES);
    record.m_pInterfaces->Reserve(uint32_t(type->m_nInterfaceCount) + 1, true);
    for (uint32_t i = 0; i < type->m_nInterfaceCount; ++i) {
        record.m_pInterfaces->PushBack({type->m_pInterfaces[i].m_pType, type->m_pInterfaces[i].m_nOffset - referenceOffset});
    }
    record.m_pInterfaces->PushBack({TypeOf<void>(), -referenceOffset});

    // Named subsets, without members.
    if (subsets != nullptr && !subsets->IsEmpty()) {
        record.EnsureOwnTables(ZEntityType::SHARED_SUBSETS);
        record.m_pSubsets->Reserve(subsets->Size(), true);
        for (const SCppEntitySubsetInfo& subset : *subsets) record.AddSubset(subset.name, subset.flags);
    }

    // Reflected input pins, base classes first.
    TArray<const STypeHandler*> pins;
    type->CollectHandlers(pins);
    TArray<const STypeMember*> pinProperties;
    type->CollectFlaggedMembers(pinProperties);
    if (!pins.IsEmpty() || !pinProperties.IsEmpty()) {
        record.EnsureOwnTables(ZEntityType::SHARED_INPUT_PINS);
        record.m_pInputPins->Reserve(pins.Size() + pinProperties.Size(), true);
    }
    for (const STypeHandler* pin : pins) {
        SEntityPinEntry entry;
        entry.m_nOffset = -referenceOffset;
        entry.m_pHandler = GetPinHandler(*pin);
        entry.m_nPinID = pin->m_nID;
        record.m_pInputPins->PushBack(std::move(entry));
    }

    // Property pins: signalling one sets the property of the same id.
    out.m_aPropertyPinHandlers.Reserve(pinProperties.Size(), true);
    for (const STypeMember* member : pinProperties) {
        SEntityPinHandler handler = MakePropertyPinHandler(member->m_nID);
        // The handler is a member of ZEntityImpl, which lies this far into the object.
        handler.m_Method.m_nAdjustment = int32_t(referenceOffset - int64_t(sizeof(void*)));
        out.m_aPropertyPinHandlers.PushBack(handler);
        SEntityPinEntry entry;
        entry.m_nOffset = -referenceOffset;
        entry.m_pHandler = &out.m_aPropertyPinHandlers.Back();
        entry.m_nPinID = member->m_nID;
        record.m_pInputPins->PushBack(std::move(entry));
    }
    return true;
}
