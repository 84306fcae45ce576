// Writes seed inputs of the "TELI" and "LOCR" reader fuzz targets into the folder given as the one
// argument: well-formed text lists and all-languages resources of a few shapes.
#include <cstdio>
#include <string>

#include "tools/localization/ZLocalizationDataWriter.h"

namespace {

bool Write(const std::string& folder, const char* name, const TArray<uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.Data(), 1, bytes.Size(), file) == bytes.Size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: localization_fuzz_seeds <folder>\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    ZTextListWriter empty;
    ZTextListWriter texts;
    texts.Add("menu_start"_zs, "Begin"_zs).Add("menu_quit"_zs, "Quit"_zs).AddId(0xC1B989ABu, ZString());
    texts.AddId(0x80818283u, "exactly8"_zs);
    ZLocalizationResourceWriter one;
    one.Language("en"_zs).Add("menu_start"_zs, "Begin"_zs);
    ZLocalizationResourceWriter all;
    all.SetBuildAllLanguages(true);
    all.Language("en"_zs).Add("menu_start"_zs, "Begin"_zs);
    all.Language("fr"_zs).Add("menu_start"_zs, "Commencer"_zs);
    all.Language("xx"_zs).Add("menu_start"_zs, "*"_zs);
    const bool ok = Write(folder, "teli-empty", empty.Write()) && Write(folder, "teli-texts", texts.Write()) &&
                    Write(folder, "locr-one", one.Write()) && Write(folder, "locr-all", all.Write());
    return ok ? 0 : 1;
}
