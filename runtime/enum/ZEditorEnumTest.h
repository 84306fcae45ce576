#pragma once
// ZEditorEnumTest: the entity that tests enumeration resources. It holds enumeration values as
// plain integers, a record and an array of records that hold them too, an array of integers, and
// a resource pointer to an "ENUM" resource; once its resources are ready it walks the item names
// of that resource (which changes nothing).
//
// SFooStruct: a reflected record with an enumeration value and a string.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/enum/ZEnumTypeResource.h"
#include "runtime/resource/ZResourcePtr.h"

struct SFooStruct {
    uint32_t m_eTest = 0;
    ZString m_sOther;

    bool operator==(const SFooStruct& other) const { return m_eTest == other.m_eTest && m_sOther == other.m_sOther; }
};
static_assert(sizeof(SFooStruct) == 24);

class ZEditorEnumTest : public ZEntityImpl {
public:
    explicit ZEditorEnumTest(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    // Releases the resource, frees the arrays and the strings, then the entity base.
    ~ZEditorEnumTest() override = default;

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEditorEnumTest>(), this); }
    // ZEditorEnumTest and IEntity.
    void* QueryInterface(TypeID type) override;

    // Walks the item names of m_pEnumType's record when it is installed.
    void OnResourcesReady() override;

    // The number of item names the last OnResourcesReady walked.
    uint32_t GetWalkedItemCount() const { return m_nWalked; }

    // Members in the order of the reflected properties. m_eTest is given by the entity factory's
    // values (it starts at 0 here rather than undefined).
    uint32_t m_eTest = 0;
    SFooStruct m_FooThing;
    TArray<SFooStruct> m_FooArray;
    TArray<int32_t> m_nSomeInts;
    TResourcePtr<ZEnumTypeResource> m_pEnumType;

    static TypeID StaticTypeID() { return TypeOf<ZEditorEnumTest>(); }

private:
    uint32_t m_nWalked = 0;
};
