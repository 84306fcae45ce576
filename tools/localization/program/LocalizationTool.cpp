// vantor3-localization: writes the data of localization resources from plain text files of
// "KEY=text" lines (UTF-8; blank lines and lines starting with "#" are skipped), enciphered with the
// program's text key.
//
//   vantor3-localization textlist <texts.txt> <out>                      a text list ("TELI")
//   vantor3-localization textline <KEY> <out>                            a text line ("LINE")
//   vantor3-localization localization [--all] <out> <code>=<texts.txt>...  all languages ("LOCR")
//   vantor3-localization show textlist <file>                            the texts, as the engine
//   vantor3-localization show localization <file> <code>                 reads them: "id text" lines
//
// The output is written beside its name and moved into place once complete.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>
#include <sstream>
#include <string>

#include "runtime/localization/Locales.h"
#include "runtime/localization/LocalizedText.h"
#include "runtime/localization/ZLocalizationInstaller.h"
#include "tools/localization/ZLocalizationDataWriter.h"

namespace {

int Usage() {
    std::fputs("usage: vantor3-localization textlist <texts.txt> <out>\n"
               "       vantor3-localization textline <KEY> <out>\n"
               "       vantor3-localization localization [--all] <out> <code>=<texts.txt>...\n"
               "       vantor3-localization show textlist <file>\n"
               "       vantor3-localization show localization <file> <code>\n",
               stderr);
    return 2;
}

bool ReadTexts(const std::string& path, ZTextListWriter& writer) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "vantor3-localization: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::fprintf(stderr, "vantor3-localization: %s:%d: expected KEY=text\n", path.c_str(), number);
            return false;
        }
        writer.Add(ZString::FromCString(line.substr(0, equals).c_str()), ZString::FromCString(line.substr(equals + 1).c_str()));
    }
    return true;
}

bool WriteOut(const std::string& path, const TArray<uint8_t>& bytes) {
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.Data()), std::streamsize(bytes.Size()));
        if (!out.flush()) {
            std::remove(partial.c_str());
            std::fprintf(stderr, "vantor3-localization: cannot write %s\n", path.c_str());
            return false;
        }
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        std::fprintf(stderr, "vantor3-localization: cannot replace %s\n", path.c_str());
        return false;
    }
    return true;
}

// Prints the list's texts as "id text" lines in id order.
void PrintList(const ZTextList& list) {
    std::vector<uint32_t> ids;
    for (const auto& entry : list) ids.push_back(entry.m_key);
    std::sort(ids.begin(), ids.end());
    for (const uint32_t id : ids) {
        ZString text;
        TextListFindText(&list, id, text);
        std::printf("%08x %s\n", id, text.CStr());
    }
}

int Show(int argc, char** argv) {
    std::ifstream in(argv[3], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return 1;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const std::string kind = argv[2];
    if (kind == "textlist" && argc == 4) {
        ZTextList list;
        if (!ReadTextListBlock(data, bytes.size(), list)) {
            std::fprintf(stderr, "vantor3-localization: %s is no text list\n", argv[3]);
            return 1;
        }
        PrintList(list);
        return 0;
    }
    if (kind == "localization" && argc == 5) {
        int32_t locale = 0;
        uint32_t position = 0;
        const TArray<int32_t> supported = ParseLocaleList(ZString::FromCString(kSupportedLocales));
        if (ParseLocaleCode(ZString::FromCString(argv[4]), locale)) {
            for (uint32_t i = 0; i < supported.Size(); ++i) {
                if (supported[i] == locale) position = i;
            }
        }
        ZTextList* list = nullptr;
        TArray<ZTextList*>* all = nullptr;
        if (!ZLocalizationInstaller::BuildLists(data, bytes.size(), position, list, all)) {
            std::fprintf(stderr, "vantor3-localization: %s gives no texts for %s\n", argv[3], argv[4]);
            return 1;
        }
        PrintList(*list);
        ZLocalizationInstaller::DestroyLists(list, all);
        return 0;
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "textlist" && argc == 4) {
        ZTextListWriter writer;
        return ReadTexts(argv[2], writer) && WriteOut(argv[3], writer.Write()) ? 0 : 1;
    }
    if (command == "textline" && argc == 4) {
        return WriteOut(argv[3], WriteTextLineData(HashLocalizationKey(ZString::FromCString(argv[2])))) ? 0 : 1;
    }
    if (command == "localization" && argc >= 4) {
        ZLocalizationResourceWriter writer;
        int at = 2;
        if (std::string(argv[at]) == "--all") {
            writer.SetBuildAllLanguages(true);
            ++at;
        }
        if (at >= argc) return Usage();
        const std::string out = argv[at++];
        for (; at < argc; ++at) {
            const std::string language = argv[at];
            const size_t equals = language.find('=');
            if (equals == std::string::npos) return Usage();
            if (!ReadTexts(language.substr(equals + 1), writer.Language(ZString::FromCString(language.substr(0, equals).c_str())))) {
                return 1;
            }
        }
        return WriteOut(out, writer.Write()) ? 0 : 1;
    }
    if (command == "show" && argc >= 4) return Show(argc, argv);
    return Usage();
}
