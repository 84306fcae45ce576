#pragma once
// IResourceBuildMediator: what the streamer asks where a resource's bytes lie (the file, the offset
// and the size), and the project and runtime folders. ZLocalResourceFileMediator implements it.
#include <cstdint>

#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZRuntimeResourceID.h"

// Called with (id, table index or -1, user value, file name, offset, size); an empty name means
// the resource lies nowhere.
using ZResourceLocatedDelegate =
    ZDelegate<void(const ZRuntimeResourceID&, int32_t, uint32_t, const ZString&, uint64_t, uint32_t)>;

class IResourceBuildMediator {
public:
    virtual ~IResourceBuildMediator() = default;
    // Nothing for an empty delegate; otherwise finds the location and calls the delegate.
    virtual void Locate(const ZRuntimeResourceID& id, uint32_t userValue, const ZResourceLocatedDelegate& done) = 0;
    virtual void LocateByIndex(int32_t index, uint32_t userValue, const ZResourceLocatedDelegate& done) = 0;
    virtual ZString GetProjectFolder() const = 0;
    virtual ZString GetRuntimeFolder() const = 0;
};
