#pragma once
// ZGlobalResourceIndexInstaller: the installer of the global resource index ("GIDX"), which points
// the named global resource slots at their resources.
//
// The data is a BIN1 document whose root is an array of SGlobalResourceIndexItem: a group name and
// one reference number per slot (an index into the GIDX resource's own reference list; 0xFFFFFFFF
// leaves the slot alone). Installing hands each referenced resource to
// ZResourceManager::SetGlobalResourceSlot; the entry keeps no object (the marker
// kResourceInstalledWithoutObject). A document that does not read fails the resource and leaves
// the slots as they were.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

// The installed object of resources that keep nothing.
inline void* const kResourceInstalledWithoutObject = reinterpret_cast<void*>(uintptr_t(0xFFFFFFFFu));

struct SGlobalResourceIndexItem {
    ZString m_sName;
    TArray<uint32_t> m_aResourceIndices;

    bool operator==(const SGlobalResourceIndexItem& other) const {
        return m_sName == other.m_sName && m_aResourceIndices == other.m_aResourceIndices;
    }
};

// Registers SGlobalResourceIndexItem and the arrays the document uses (once).
void RegisterGlobalResourceIndexTypes();

class ZGlobalResourceIndexInstaller final : public TResourceInstallerBase<ZGlobalResourceIndexInstaller> {
public:
    static constexpr uint32_t kType = MakeResourceType("GIDX");

    ZGlobalResourceIndexInstaller();
    bool Install(SResourcePending& pending) override;
    void ReleaseResource(const ZRuntimeResourceID&, void*, uint32_t) override {}
};
