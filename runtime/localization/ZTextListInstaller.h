#pragma once
// The installers of the two resource types that carry texts.
//
// ZTextListInstaller ("TELI", 0x54454C49): the data is one text-list block (ReadTextListBlock); the
// installed object is a ZTextList with the stored texts as read. Data whose counts or lengths do not
// fit its bytes fails the install (state failed, no object).
//
// ZTextLineInstaller ("LINE", 0x4C494E45): the data is a text id (uint32); reference 0 is the text
// list that holds it. The installed object is an STextLine holding that list counted. Data shorter
// than the id fails the install.
//
// Both install on the resource manager's install thread as well as on the main thread, and register
// themselves for their type when constructed (with the current resource manager) and unregister when
// destroyed.
#include "runtime/localization/LocalizedText.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

inline constexpr uint32_t kTextListResourceType = MakeResourceType("TELI");
inline constexpr uint32_t kTextLineResourceType = MakeResourceType("LINE");
static_assert(kTextListResourceType == 0x54454C49u && kTextLineResourceType == 0x4C494E45u);

class ZTextListInstaller final : public TResourceInstallerBase<ZTextListInstaller> {
public:
    ZTextListInstaller() : TResourceInstallerBase(kTextListResourceType) {}
    ~ZTextListInstaller() override { Unregister(); }

    bool Install(SResourcePending& pending) override;
    // Destroys the list (its strings, its entries and buckets, the list object).
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

class ZTextLineInstaller final : public TResourceInstallerBase<ZTextLineInstaller> {
public:
    ZTextLineInstaller() : TResourceInstallerBase(kTextLineResourceType) {}
    ~ZTextLineInstaller() override { Unregister(); }

    bool Install(SResourcePending& pending) override;
    // Releases the line's list and frees the record.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }
};

// Stores an installed object (or none) in the pending resource's entry and sets its state: valid
// with an object, failed without one.
void FinishLocalizationInstall(const SResourcePending& pending, void* object);
