#pragma once
// ZLocalResourceFileMediator: where resources lie on disk.
//
// The project folder is the application option "PROJECT_PATH" and the runtime folder, relative to
// it, "RUNTIME_PATH" (or "runtime/" RuntimeSubFolder ("Main") "/Win32" when that option is empty),
// both with back-slashes turned into slashes and ending in "/". With package files
// ("USE_PACKAGE_FILES") a resource lies in the mounted package its table entry names, at the
// entry's data offset; without them it lies in a loose file whose name is derived from its path
// (MakeLooseFileName). The folders are fixed after construction.
#include <cstdint>

#include "runtime/resource/IResourceBuildMediator.h"

class ZResourceTable;

struct SResourceLocation {
    ZString m_sFileName; // empty: nowhere
    uint64_t m_nOffset = 0;
    uint32_t m_nSize = 0;
};

class ZLocalResourceFileMediator final : public IResourceBuildMediator {
public:
    // Reads the options of the current application; the table (the current one when null) gives
    // package locations.
    explicit ZLocalResourceFileMediator(ZResourceTable* table = nullptr);
    ~ZLocalResourceFileMediator() override = default;

    void Locate(const ZRuntimeResourceID& id, uint32_t userValue, const ZResourceLocatedDelegate& done) override;
    void LocateByIndex(int32_t index, uint32_t userValue, const ZResourceLocatedDelegate& done) override;
    ZString GetProjectFolder() const override { return m_sRoot + m_sProjectFolder; }
    ZString GetRuntimeFolder() const override { return m_sRoot + m_sProjectFolder + m_sRuntimeFolder; }

    // The location of the id (the newest entry of it) without a delegate.
    SResourceLocation Find(const ZRuntimeResourceID& id);
    bool UsesPackageFiles() const { return m_bUsePackageFiles; }

    // The loose file of a resource path under the folders: folder derived from the path's source
    // path, the MD5 of the path (without its extension) as the stem, the extension with the
    // platform "pc" in front. Empty for a path that climbs out of the runtime folder ("..").
    static ZString MakeLooseFileName(const ZString& path, const ZString& projectFolder, const ZString& runtimeFolder);

private:
    ZResourceTable* m_pTable;
    ZString m_sRoot;
    ZString m_sProjectFolder;
    ZString m_sRuntimeFolder;
    bool m_bUsePackageFiles;
};

// The mediator the resource system uses (set by its owner; null when none).
ZLocalResourceFileMediator* GetResourceFileMediator();
void SetResourceFileMediator(ZLocalResourceFileMediator* mediator);
