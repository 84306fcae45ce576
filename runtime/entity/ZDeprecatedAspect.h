#pragma once
// ZDeprecatedAspect: a marker aspect that marks an aspect of a template as deprecated and carries
// a message (m_sMessage). Default entity behaviour.
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityImpl.h"

class ZDeprecatedAspect : public ZEntityImpl {
public:
    explicit ZDeprecatedAspect(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZDeprecatedAspect>(), this); }
    void* QueryInterface(TypeID type) override {
        static const SInterfaceTableEntry s_aInterfaces[] = {
            {TypeOf<ZDeprecatedAspect>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
        return QueryInterfaceTable(this, s_aInterfaces, type);
    }

    static TypeID StaticTypeID() { return TypeOf<ZDeprecatedAspect>(); }

    ZString m_sMessage;
};
