#include "system/io/module/StreamArguments.h"

#include <type_traits>

#include "system/io/ZFileInputStream.h"
#include "system/io/ZFileOutputStream.h"
#include "system/io/ZHashingOutputStream.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/ZMemoryOutputStream.h"

namespace {

template <typename Interface, typename... Classes>
bool StreamArgument(const ZVariantRef& value, Interface** stream) {
    Interface* direct = nullptr;
    if (ArgumentObject<Interface>(value, &direct)) {
        *stream = direct;
        return true;
    }
    bool found = false;
    (
        [&] {
            Classes* object = nullptr;
            if (!found && ArgumentObject<Classes>(value, &object)) {
                *stream = object;
                found = true;
            }
        }(),
        ...);
    if (found) return true;
    // A component or base-interface pointer is asked for the interface.
    IComponentInterface* component = nullptr;
    bool isComponent = ArgumentObject<IComponentInterface>(value, &component);
    if constexpr (std::is_same_v<Interface, IInputStream>) {
        IBaseInputStream* base = nullptr;
        if (!isComponent && ArgumentObject<IBaseInputStream>(value, &base)) {
            isComponent = true;
            component = base;
        }
    }
    if (!isComponent) return false;
    *stream = component != nullptr ? static_cast<Interface*>(component->QueryInterface(Interface::StaticTypeID())) : nullptr;
    return true;
}

} // namespace

bool InputStreamArgument(const ZVariantRef& value, IInputStream** stream) {
    return StreamArgument<IInputStream, ZFileInputStream, ZMemoryInputStream>(value, stream);
}

bool OutputStreamArgument(const ZVariantRef& value, IOutputStream** stream) {
    return StreamArgument<IOutputStream, ZFileOutputStream, ZMemoryOutputStream, ZHashingOutputStream>(value, stream);
}
