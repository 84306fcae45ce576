#pragma once
// Streamed resource properties of native entities.
//
// A native class's property whose entry has flag 0x4 (an entity property) and whose value type is a
// resource-reference type (ZResourcePtr, TResourcePtr<T>) is not written directly when a value
// arrives. The native blueprint gives every instance one resource record per such property,
// behind the class object, and redirects the property's entry to the record through a proxy
// descriptor, so that setting the property by id fills the record; the real member receives the
// resource only once it can be handed out (no resource, or the resource installed), from the init
// pass or from the resource manager's listener when the resource is installed later. A newer
// entry that replaces the resource (a reload) is handed on the same way.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/entity/ZEntityType.h"
#include "runtime/resource/ZResourcePtr.h"

// The proxy descriptor of one streamed property: laid out like a property record (type and setter
// context word of the property's own record, its flags, the setter SetResourceRecord, no getter)
// and extended by the property's own record and the distance from the record's ZResourcePtr to
// the real member.
struct SResourcePropertyProxy : SEntityPropertyRecord {
    const SEntityPropertyRecord* m_pOwnProperty;
    int64_t m_nMemberDistance;
};
static_assert(sizeof(SResourcePropertyProxy) == 56);

// The record of one streamed property in an instance (24 bytes): its proxy, the resource the
// property was given, whether the instance asked to hear of the resource's install (requested),
// and whether the real member holds the record's current resource (assigned).
class SResourcePropertyRecord {
public:
    // Descriptor, no resource, both bytes clear (the blueprint's CreateEntity).
    void Reset(const SResourcePropertyProxy* proxy);

    // The real member.
    ZResourcePtr* GetMember() const;
    bool IsRequested() const { return m_bRequested != 0; }
    bool IsAssigned() const { return m_bAssigned != 0; }

    // The resource manager's listener, bound to the record: takes a newer replacement of the
    // resource, then, when requested, hands it to the member.
    void OnInstalled(const ZRuntimeResourceID* id);
    // The listener delegate of this record.
    ZDelegate<void(const ZRuntimeResourceID*)> GetInstalledListener();

    // Starts listening for the resource's install (the init pass): sets requested and registers
    // the listener when the record holds a resource.
    void Request();
    // Stops listening (cancel and destroy passes): clears requested and removes the listener.
    void CancelRequest();

    const SResourcePropertyProxy* m_pProxy;
    ZResourcePtr m_pResource;
    uint8_t m_bRequested;
    uint8_t m_bAssigned;
    uint8_t m_aPadding[6];
};
static_assert(sizeof(SResourcePropertyRecord) == 24);

// Counts the streamed entries of the record's property table, lays out a record for each at the
// end of the instance (size and alignment first rounded up to 8 when the record has any property)
// and redirects each entry to its record through a new proxy in proxies (reserved exactly, so it
// never moves). baseOffset is the class's reference offset. Answers the number of proxies.
uint32_t BuildResourcePropertyRecords(TArray<SResourcePropertyProxy>& proxies, ZEntityType* type, int64_t baseOffset,
                                      uint32_t& instanceSize, uint32_t& alignment);

// Whether the record's resource can be handed out: the record holds none, or it is installed.
// (A resource not yet installed is held back whatever its type.)
bool CanHandOutResource(const SResourcePropertyRecord& record);
// Makes the member hold the record's resource once it can be handed out: through the property's
// own setter when it has one, else by assignment; then assigned.
void AcquireResourceProperty(SResourcePropertyRecord* record);
// The init pass's form: the record's own pointer is handed over at once when possible, through
// the own setter only for accessor-only properties.
void ApplyResourceProperty(SResourcePropertyRecord* record);
// The listener body (SResourcePropertyRecord::OnInstalled).
void OnResourcePropertyInstalled(SResourcePropertyRecord* record);
// The proxy's setter: called with the record's ZResourcePtr and the new pointer.
void SetResourceRecord(void* storage, const void* value, int64_t context, bool notify);
