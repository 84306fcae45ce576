#pragma once
// Reading stream arguments from the typed argument list of a component made by name
// (SComponentArguments: a count and that many ZVariantRef; SComponentArguments::Get answers one
// argument or null). Shared by the modules whose components take streams (System.IO,
// System.Compression).
//
// A stream argument is a pointer to the stream interface, to IComponentInterface (asked for the
// interface; IBaseInputStream too for input streams), or to one of System.IO's stream classes; a
// reference to the stream object itself works too.
#include <cstdint>

#include "runtime/core/module/IModule.h"
#include "runtime/core/reflection/ZVariantRef.h"
#include "system/io/IInputStream.h"
#include "system/io/IOutputStream.h"

// The argument's type without qualifiers, and the type a pointer argument points at (null for
// other arguments).
inline TypeID ArgumentType(const ZVariantRef& value) { return UnqualifiedType(value.GetTypeID()); }
inline TypeID ArgumentPointee(const ZVariantRef& value) {
    const TypeID type = ArgumentType(value);
    return type != nullptr && type->IsPointer() ? UnqualifiedType(type->m_pTarget) : nullptr;
}

// True for a pointer argument that holds null.
inline bool IsNullPointerArgument(const ZVariantRef& value) {
    return value.GetData() != nullptr && ArgumentPointee(value) != nullptr &&
           *static_cast<void* const*>(value.GetData()) == nullptr;
}

// When the argument is a T or a pointer to T: true with the T's address (null for a null pointer).
// An argument without a value is neither.
template <typename T>
bool ArgumentObject(const ZVariantRef& value, T** object) {
    if (value.GetData() == nullptr) return false;
    if (ArgumentType(value) == TypeOf<T>()) {
        *object = static_cast<T*>(value.GetData());
        return true;
    }
    if (ArgumentPointee(value) == TypeOf<T>()) {
        *object = *static_cast<T* const*>(value.GetData());
        return true;
    }
    return false;
}

// True when the argument is of a type that carries a stream (see the top); the stream is null for
// a null pointer and for a component that is not such a stream.
bool InputStreamArgument(const ZVariantRef& value, IInputStream** stream);
bool OutputStreamArgument(const ZVariantRef& value, IOutputStream** stream);
