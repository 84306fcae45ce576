// vantor3-textcontainer: writes an enciphered text container from a plain text file, reads one
// back to plain text, or checks one.
//
//   vantor3-textcontainer [--key HEX32] encode <plain.txt> <container>
//   vantor3-textcontainer [--key HEX32] decode <container> <plain.txt>
//   vantor3-textcontainer [--key HEX32] check <container>
//
// The output is written to a temporary file beside it and renamed into place only when it is
// complete, so a failed run never leaves a half-written or clobbered output file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/config/TextContainer.h"

namespace {

constexpr const char* kProgram = "vantor3-textcontainer";
// The engine's strings hold at most 2^30 - 1 bytes; nothing larger can be read back.
constexpr size_t kMaxTextSize = 0x3FFFFFFF;

void PrintUsage(FILE* to) {
    fprintf(to,
            "usage: %s [--key HEX32] encode <plain-text-file> <container-file>\n"
            "       %s [--key HEX32] decode <container-file> <plain-text-file>\n"
            "       %s [--key HEX32] check <container-file>\n"
            "\n"
            "Writes or reads the enciphered text containers the engine loads (main.ini,\n"
            "project.ini, thumbs.dat, packagedefinition.txt). --key takes the 128-bit key as 32\n"
            "hexadecimal digits, the four 32-bit words in order, most significant digit first;\n"
            "without it the program's own key is used.\n",
            kProgram, kProgram, kProgram);
}

bool Fail(const char* format, const char* a, const char* b = "") {
    fprintf(stderr, "%s: ", kProgram);
    fprintf(stderr, format, a, b);
    fputc('\n', stderr);
    return false;
}

bool ParseKey(const char* text, STextContainerKey* key) {
    if (strlen(text) != 32) return false;
    for (int word = 0; word < 4; ++word) {
        uint32_t value = 0;
        for (int digit = 0; digit < 8; ++digit) {
            const char c = text[word * 8 + digit];
            uint32_t v;
            if (c >= '0' && c <= '9') v = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v = static_cast<uint32_t>(c - 'A' + 10);
            else return false;
            value = value << 4 | v;
        }
        key->m_aWords[word] = value;
    }
    return true;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = fopen(path, "rb");
    if (file == nullptr) return Fail("cannot open %s: %s", path, strerror(errno));
    bytes->clear();
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t n = fread(chunk, 1, sizeof chunk, file);
        bytes->insert(bytes->end(), chunk, chunk + n);
        if (bytes->size() > kMaxTextSize + kTextContainerHeaderSize + kTextContainerBlockSize) {
            ok = Fail("%s is too large (the engine reads texts of at most 1 GiB)", path);
            break;
        }
        if (n < sizeof chunk) {
            if (ferror(file)) ok = Fail("cannot read %s: %s", path, strerror(errno));
            break;
        }
    }
    fclose(file);
    return ok;
}

// Writes to "<path>.tmp" and renames it over path once everything is on disk.
bool WriteWholeFile(const char* path, const void* bytes, size_t size) {
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr) return Fail("cannot create %s: %s", temporary.c_str(), strerror(errno));
    const bool written = fwrite(bytes, 1, size, file) == size && fflush(file) == 0;
    const int writeError = errno;
    if (fclose(file) != 0 || !written) {
        remove(temporary.c_str());
        return Fail("cannot write %s: %s", temporary.c_str(), strerror(written ? errno : writeError));
    }
    if (rename(temporary.c_str(), path) != 0) {
        const int renameError = errno;
        remove(temporary.c_str());
        return Fail("cannot replace %s: %s", path, strerror(renameError));
    }
    return true;
}

bool Encode(const char* inPath, const char* outPath, const STextContainerKey& key) {
    std::vector<uint8_t> text;
    if (!ReadWholeFile(inPath, &text)) return false;
    if (text.empty()) return Fail("%s is empty: the engine treats an empty container as damaged", inPath);
    if (IsTextContainer(text.data(), text.size())) {
        return Fail("%s already is an enciphered text container", inPath);
    }
    const void* zero = memchr(text.data(), 0, text.size());
    if (zero != nullptr) {
        const std::string offset = std::to_string(static_cast<const uint8_t*>(zero) - text.data());
        return Fail("%s holds a zero byte at offset %s; the engine would read only the text before it",
                    inPath, offset.c_str());
    }
    std::vector<uint8_t> container(GetTextContainerSize(text.size()));
    const ETextContainerResult result = EncodeTextContainer(reinterpret_cast<const char*>(text.data()), text.size(),
                                                            container.data(), container.size(), key);
    if (result != ETextContainerResult::Ok) return Fail("cannot encode %s: %s", inPath, GetTextContainerResultText(result));
    return WriteWholeFile(outPath, container.data(), container.size());
}

bool Decode(const char* inPath, std::vector<char>* text, size_t* length, const STextContainerKey& key) {
    std::vector<uint8_t> container;
    if (!ReadWholeFile(inPath, &container)) return false;
    text->resize(container.size() > kTextContainerHeaderSize ? container.size() - kTextContainerHeaderSize : 1);
    const ETextContainerResult result =
        DecodeTextContainer(container.data(), container.size(), text->data(), text->size(), length, key);
    if (result != ETextContainerResult::Ok) return Fail("%s: %s", inPath, GetTextContainerResultText(result));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    STextContainerKey key = g_TextContainerKey;
    std::vector<const char*> words;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (strcmp(argv[i], "--key") == 0) {
            if (i + 1 >= argc || !ParseKey(argv[i + 1], &key)) {
                fprintf(stderr, "%s: --key needs 32 hexadecimal digits\n", kProgram);
                return 2;
            }
            ++i;
            continue;
        }
        words.push_back(argv[i]);
    }

    const std::string command = words.empty() ? "" : words[0];
    if (command == "encode" && words.size() == 3) return Encode(words[1], words[2], key) ? 0 : 1;
    if (command == "decode" && words.size() == 3) {
        std::vector<char> text;
        size_t length = 0;
        if (!Decode(words[1], &text, &length, key)) return 1;
        return WriteWholeFile(words[2], text.data(), length) ? 0 : 1;
    }
    if (command == "check" && words.size() == 2) {
        std::vector<char> text;
        size_t length = 0;
        if (!Decode(words[1], &text, &length, key)) return 1;
        printf("%s: valid container, %zu bytes of text\n", words[1], length);
        return 0;
    }

    if (!command.empty() && command != "encode" && command != "decode" && command != "check") {
        fprintf(stderr, "%s: unknown command '%s'\n", kProgram, command.c_str());
    } else if (!command.empty()) {
        fprintf(stderr, "%s: wrong number of arguments for '%s'\n", kProgram, command.c_str());
    }
    PrintUsage(stderr);
    return 2;
}
