#pragma once
// The serializer interface: a reference-counted component that writes one typed value at a time
// to its target. After the five operations of IComponentInterface come, in slot order:
//   SetTarget: replaces the output target (the binary serializer takes an IOutputStream, or a
//     component that offers one); false when the serializer takes no target this way or the
//     object is not a target it can use;
//   Serialize: writes one complete document for the referenced value; false when nothing or
//     only part of it could be written (the reason is in GetErrorText).
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"

class ISerializer : public IComponentInterface {
public:
    virtual bool SetTarget(IComponentInterface* target) = 0;
    virtual bool Serialize(const ZVariantRef& value) = 0;
    // Why the last Serialize failed; empty after a success.
    virtual ZString GetErrorText() = 0;

    static TypeID StaticTypeID() { return TypeOf<ISerializer>(); }
};
