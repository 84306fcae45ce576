#pragma once
// ZNameAspect: a marker aspect that only carries a name (m_sName). Default entity behaviour.
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityImpl.h"

class ZNameAspect : public ZEntityImpl {
public:
    explicit ZNameAspect(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZNameAspect>(), this); }
    void* QueryInterface(TypeID type) override {
        static const SInterfaceTableEntry s_aInterfaces[] = {
            {TypeOf<ZNameAspect>(), 0}, {TypeOf<IEntity>(), 0}, {nullptr, 0}};
        return QueryInterfaceTable(this, s_aInterfaces, type);
    }

    static TypeID StaticTypeID() { return TypeOf<ZNameAspect>(); }

    ZString m_sName;
};
