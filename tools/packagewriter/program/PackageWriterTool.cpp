// vantor3-packagewriter: writes the package files and package definitions the engine reads.
//
//   vantor3-packagewriter package <output.rpkg> <manifest> [--version 1|2] [--patch] [--delete <path>]...
//       Writes a chunk package from a manifest: one resource per line (blank lines and lines
//       starting with '#' are skipped):
//         <resource path> <TYPE> <data file> [compress] [scramble] [install=<path>] [load=<path>] [weak=<path>]
//       Data files are relative to the manifest's folder; references are written by id.
//   vantor3-packagewriter definition <input.txt> <output> [--encipher]
//       Copies a package definition, enciphered with the text container key when asked.
//   vantor3-packagewriter partitions <runtime folder>
//       Reads <runtime folder>/packagedefinition.txt as the engine does and prints its partitions,
//       language records and path count, one line each.
// Exit code 0 on success, 1 on a usage error, 2 when reading or writing fails.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/core/config/TextContainer.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ResourceFatalError.h"
#include "runtime/resource/ZPackageManagerBase.h"
#include "runtime/resource/PackageFiles.h"
#include "tools/packagewriter/ZPackageWriter.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: vantor3-packagewriter package <output.rpkg> <manifest> [--version 1|2] [--patch] "
                 "[--delete <path>]...\n"
                 "       vantor3-packagewriter definition <input.txt> <output> [--encipher]\n"
                 "       vantor3-packagewriter partitions <runtime folder>\n");
    return 1;
}

// The words of a line, split at blanks and tabs.
TArray<ZString> Words(const std::string& line) {
    TArray<ZString> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.PushBack(ZString::FromBytes(line.data() + start, uint32_t(i - start)));
    }
    return words;
}

int WritePackage(int argc, char** argv) {
    if (argc < 4) return Usage();
    const ZString output = ZString::FromCString(argv[2]);
    const ZString manifest = ZString::FromCString(argv[3]);
    ZPackageWriter writer;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 && i + 1 < argc) {
            writer.SetVersion(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--patch") == 0) {
            writer.SetPatch(true);
        } else if (std::strcmp(argv[i], "--delete") == 0 && i + 1 < argc) {
            writer.AddDeletedId(ZRuntimeResourceID::FromResourceID(ZString::FromCString(argv[++i]).ToLower()));
        } else {
            return Usage();
        }
    }
    TArray<uint8_t> text;
    if (!ReadFileBytes(manifest, text)) {
        std::fprintf(stderr, "vantor3-packagewriter: cannot read '%s'\n", manifest.CStr());
        return 2;
    }
    const int32_t slash = manifest.FindLastChar('/');
    const ZString folder = slash >= 0 ? manifest.Substring(0, slash + 1) : ZString();
    const std::string all(reinterpret_cast<const char*>(text.Data()), text.Size());
    size_t start = 0;
    int lineNumber = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const TArray<ZString> words = Words(line);
        if (words.IsEmpty() || words[0][0] == '#') continue;
        if (words.Size() < 3 || words[1].Length() != 4) {
            std::fprintf(stderr, "vantor3-packagewriter: %s:%d: expected <path> <TYPE> <data file> [options]\n",
                         manifest.CStr(), lineNumber);
            return 2;
        }
        TArray<uint8_t> data;
        const ZString dataPath = words[2][0] == '/' ? words[2] : folder + words[2];
        if (!ReadFileBytes(dataPath, data)) {
            std::fprintf(stderr, "vantor3-packagewriter: cannot read '%s'\n", dataPath.CStr());
            return 2;
        }
        const char* code = words[1].CStr();
        const uint32_t type = (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                              (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
        SPackageWriterResource& resource =
            writer.AddResource(ZRuntimeResourceID::FromResourceID(words[0].ToLower()), type, data.Data(), data.Size());
        for (uint32_t w = 3; w < words.Size(); ++w) {
            const ZString& option = words[w];
            if (option == "compress") {
                resource.m_bCompress = true;
            } else if (option == "scramble") {
                resource.m_bScramble = true;
            } else if (option.StartsWith("install=")) {
                resource.m_aReferences.PushBack(SPackageWriterReference::FromPath(option.Substring(8), RESOURCE_REFERENCE_INSTALL_DEPENDENCY));
            } else if (option.StartsWith("load=")) {
                resource.m_aReferences.PushBack(SPackageWriterReference::FromPath(option.Substring(5), RESOURCE_REFERENCE_LOAD_DEPENDENCY));
            } else if (option.StartsWith("weak=")) {
                resource.m_aReferences.PushBack(SPackageWriterReference::FromPath(option.Substring(5), RESOURCE_REFERENCE_WEAK));
            } else {
                std::fprintf(stderr, "vantor3-packagewriter: %s:%d: unknown option '%s'\n", manifest.CStr(), lineNumber,
                             option.CStr());
                return 2;
            }
        }
    }
    ZString error;
    if (!writer.WriteFile(output, error)) {
        std::fprintf(stderr, "vantor3-packagewriter: %s\n", error.CStr());
        return 2;
    }
    return 0;
}

int CopyDefinition(int argc, char** argv) {
    if (argc < 4 || argc > 5 || (argc == 5 && std::strcmp(argv[4], "--encipher") != 0)) return Usage();
    TArray<uint8_t> text;
    if (!ReadFileBytes(ZString::FromCString(argv[2]), text)) {
        std::fprintf(stderr, "vantor3-packagewriter: cannot read '%s'\n", argv[2]);
        return 2;
    }
    ZPackageDefinitionWriter writer;
    const ZString plain = ZString::FromBytes(reinterpret_cast<const char*>(text.Data()), text.Size());
    TArray<uint8_t> bytes;
    ZString error;
    if (argc == 5) {
        if (!WrapTextContainer(plain, bytes)) {
            std::fprintf(stderr, "vantor3-packagewriter: the definition cannot be enciphered\n");
            return 2;
        }
    } else {
        bytes = text;
    }
    if (!WriteBytesToFile(ZString::FromCString(argv[3]), bytes, error)) {
        std::fprintf(stderr, "vantor3-packagewriter: %s\n", error.CStr());
        return 2;
    }
    return 0;
}

void FailQuietly(const char*, void* failed) { *static_cast<bool*>(failed) = true; }

int PrintPartitions(int argc, char** argv) {
    if (argc != 3) return Usage();
    ZString folder = ZString::FromCString(argv[2]);
    if (folder.IsEmpty() || folder[folder.Length() - 1] != '/') folder = folder.AppendChar('/');
    bool failed = false;
    SetResourceFatalHandler(&FailQuietly, &failed);
    ZPackageManagerBase manager(folder);
    SetResourceFatalHandler(nullptr, nullptr);
    if (failed) return 2;
    for (const SPackagePartition* partition : manager.GetPartitions()) {
        std::printf("partition %d name=%s kind=%d patchlevel=%d parent=%d\n", partition->m_nIndex,
                    partition->m_sName.CStr(), partition->m_nKind, partition->m_nPatchLevel,
                    partition->m_pParent != nullptr ? partition->m_pParent->m_nIndex : -1);
    }
    for (const SPackagePartition* record : manager.GetLanguageRecords()) {
        std::printf("language %s index=%d\n", record->m_sName.CStr(), record->m_nIndex);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "package") == 0) return WritePackage(argc, argv);
    if (std::strcmp(argv[1], "definition") == 0) return CopyDefinition(argc, argv);
    if (std::strcmp(argv[1], "partitions") == 0) return PrintPartitions(argc, argv);
    return Usage();
}
