#pragma once
// IConditionalTextLine: a text that is offered while a condition holds.
#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"

class IConditionalTextLine : public IComponentInterface {
public:
    // True with the text in *out when the line is available.
    virtual bool GetText(ZString* out) = 0;

    static TypeID StaticTypeID() { return TypeOf<IConditionalTextLine>(); }
};
