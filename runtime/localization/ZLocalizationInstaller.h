#pragma once
// ZLocalizationInstaller: the installer of the all-languages localization resource ("LOCR",
// 0x4C4F4352), the form in which most texts ship: one resource holds the texts of every supported
// language (Locales.h), and the installer builds the text list of the active text language.
//
// Data (little-endian, offsets from the start of the data): a flags byte (bit 0: build every
// language's list at install), then one int32 offset per supported locale, unaligned, in the order
// "xx", "en", "fr", "it", "de", "es", "ru", "cn", "tc", "jp" (-1: the language has no texts), then
// the text-list blocks in the "TELI" layout.
//
// Install: the block of the resource manager's text language, or of the first language when that
// one has no texts, becomes the installed list; with bit 0 every language with texts gets its list
// (an array of one list or null per supported locale, owned by the installed resource) and the
// installed list is the active language's entry (entry 0 when it has none). The list (and the array)
// is registered with the localization registry, so that the resource is searched and reloaded when
// the text language changes. A resource without texts for either language installs as failed.
//
// The data is outside input: a header shorter than the flags and offsets, an offset that is neither
// -1 nor inside the data, or a block whose counts or lengths do not fit fails the install (state
// failed); nothing is built or registered then.
#include "runtime/localization/LocalizedText.h"
#include "runtime/resource/IResourceInstaller.h"
#include "runtime/resource/ResourceReferenceWord.h"

inline constexpr uint32_t kLocalizationResourceType = MakeResourceType("LOCR");
static_assert(kLocalizationResourceType == 0x4C4F4352u);

class ZLocalizationInstaller final : public TResourceInstallerBase<ZLocalizationInstaller> {
public:
    ZLocalizationInstaller() : TResourceInstallerBase(kLocalizationResourceType) {}
    ~ZLocalizationInstaller() override { Unregister(); }

    bool Install(SResourcePending& pending) override;
    // Unregisters the list; destroys every list of its all-languages array and the array, or the
    // list alone.
    void ReleaseResource(const ZRuntimeResourceID& id, void* object, uint32_t type) override;
    bool CanInstallOnInstallThread() override { return true; }

    // Builds what Install builds from the data for the text language at that position: the list
    // and, with bit 0, the array that owns every list (null otherwise). False, with nothing built,
    // when the data does not give a list. Exposed for the fuzz target.
    static bool BuildLists(const uint8_t* data, uint64_t size, uint32_t textLanguage, ZTextList*& list,
                           TArray<ZTextList*>*& allLanguages);
    // Destroys what BuildLists built.
    static void DestroyLists(ZTextList* list, TArray<ZTextList*>* allLanguages);
};
