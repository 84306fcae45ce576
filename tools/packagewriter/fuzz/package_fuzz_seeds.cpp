// Writes the seed packages of the package reader's fuzz target into the folder given as the one
// argument: packages of both versions, base and patch, with every reference layout, plain,
// compressed and scrambled data, and resources without data.
#include <cstdio>
#include <string>

#include "tools/packagewriter/ZPackageWriter.h"

namespace {

ZRuntimeResourceID Id(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

void AddResources(ZPackageWriter& writer, bool compress, bool scramble) {
    const char text[] = "resource bytes resource bytes resource bytes resource bytes";
    const EReferenceLayout layouts[] = {EReferenceLayout::IdsWithRawFlags, EReferenceLayout::NamesWithRawFlags,
                                        EReferenceLayout::IdsWithStoredFlags, EReferenceLayout::NamesWithFlagWords};
    int n = 0;
    for (const EReferenceLayout layout : layouts) {
        const std::string path = "assembly:/seeds/r" + std::to_string(n++) + ".entity";
        SPackageWriterResource& resource =
            writer.AddResource(Id(path.c_str()), MakeResourceType("TEMP"), text, sizeof text);
        resource.m_eLayout = layout;
        resource.m_bCompress = compress;
        resource.m_bScramble = scramble;
        resource.m_aReferences.PushBack(SPackageWriterReference::FromPath("assembly:/seeds/r0.entity"_zs,
                                                                         RESOURCE_REFERENCE_INSTALL_DEPENDENCY));
        resource.m_aReferences.PushBack(SPackageWriterReference::FromPath("assembly:/seeds/other.entity"_zs,
                                                                         RESOURCE_REFERENCE_WEAK));
    }
    writer.AddResource(Id("assembly:/seeds/empty.blob"), MakeResourceType("BLOB"), nullptr, 0);
}

bool Write(const ZPackageWriter& writer, const std::string& path) {
    ZString error;
    if (writer.WriteFile(ZString::FromCString(path.c_str()), error)) return true;
    std::fprintf(stderr, "package_fuzz_seeds: %s\n", error.CStr());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: package_fuzz_seeds <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (int version = 1; version <= 2; ++version) {
        for (int variant = 0; variant < 3; ++variant) {
            ZPackageWriter writer;
            writer.SetVersion(version);
            AddResources(writer, variant == 1, variant == 2);
            ok = Write(writer, folder + "/v" + std::to_string(version) + "-" + std::to_string(variant) + ".rpkg") && ok;
        }
        ZPackageWriter patch;
        patch.SetVersion(version);
        patch.SetPatch(true);
        patch.AddDeletedId(Id("assembly:/seeds/r1.entity"));
        AddResources(patch, true, true);
        ok = Write(patch, folder + "/v" + std::to_string(version) + "-patch.rpkg") && ok;
    }
    return ok ? 0 : 1;
}
