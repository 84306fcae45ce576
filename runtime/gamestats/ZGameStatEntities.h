#pragma once
// The two entity classes that give level logic the game statistics (ZGameStats) through pins.
//
// ZGameStatGetterEntity, input "Get": reads the statistic m_sNamespace / m_sKey (GetValue, which
// enters an absent key with the empty value) and signals the output pin named after its type
// ("Int32", "UInt32", "Int64", "UInt64", "Float32" or "Bool") with the value; an empty value signals
// nothing, and an empty key does nothing at all.
//
// ZGameStatSetterEntity, inputs "Int32" ... "Bool" (each of its type): sets the statistic, or adds to
// it when m_bIncrement (a Bool is always set); an empty key does nothing.
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityImpl.h"

class ZGameStatGetterEntity : public ZEntityImpl {
public:
    explicit ZGameStatGetterEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGameStatGetterEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnGet();

    static TypeID StaticTypeID() { return TypeOf<ZGameStatGetterEntity>(); }

    ZString m_sNamespace;
    ZString m_sKey;
};

class ZGameStatSetterEntity : public ZEntityImpl {
public:
    explicit ZGameStatSetterEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZGameStatSetterEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnInt32(int32_t value);
    void OnUInt32(uint32_t value);
    void OnInt64(int64_t value);
    void OnUInt64(uint64_t value);
    void OnFloat32(float value);
    void OnBool(bool value);

    static TypeID StaticTypeID() { return TypeOf<ZGameStatSetterEntity>(); }

    ZString m_sNamespace;
    ZString m_sKey;
    bool m_bIncrement = false;
};

// Registers the two classes with the type registry (once).
void RegisterGameStatsTypes();
