#pragma once
// Helpers of the localization tests: the test key (put in place for a test's life), and a resource
// system with the localization installers, into which tests add resources by path.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/os/tests/TempFolder.h"
#include "runtime/core/module/ZScopedTestApplication.h"
#include "runtime/localization/LocalizedText.h"
#include "runtime/localization/ZLocalizationInstaller.h"
#include "runtime/localization/ZRuntimeLocalizedVideoInstaller.h"
#include "runtime/localization/ZTextListInstaller.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"

namespace localization_test {

inline constexpr SLocalizedTextKey kTestKey = {{0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u}};

// The test key in place while it lives.
class ZScopedTextKey {
public:
    explicit ZScopedTextKey(const SLocalizedTextKey& key = kTestKey) : m_Previous(SetLocalizedTextKey(key)) {}
    ~ZScopedTextKey() { SetLocalizedTextKey(m_Previous); }
    ZScopedTextKey(const ZScopedTextKey&) = delete;
    ZScopedTextKey& operator=(const ZScopedTextKey&) = delete;

private:
    SLocalizedTextKey m_Previous;
};

inline ZRuntimeResourceID IdOf(const char* path) { return ZRuntimeResourceID::FromResourceID(ZString::FromCString(path)); }

inline constexpr uint8_t kInstallDependency = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);

// An application whose project folder holds a package definition (the package manager that the
// localization manager's language list makes reads it): one chunk and the language "fr".
class ZApplicationWithPackages : public ZScopedTestApplication {
public:
    ZApplicationWithPackages() {
        SetOption("PROJECT_PATH"_zs, ZString::FromCString((m_Folder.Path() + "/").c_str()));
        SetOption("RUNTIME_PATH"_zs, "."_zs);
        if (FILE* file = std::fopen((m_Folder / "packagedefinition.txt").c_str(), "w")) {
            std::fputs("@chunk\nassembly:/a.entity\n@lang fr\n", file);
            std::fclose(file);
        }
    }

private:
    platform_test::TempFolder m_Folder;
};

// The test key, an application for options, a resource system and the four localization installers.
class LocalizationResources : public testing::Test {
protected:
    void Add(const char* path, uint32_t type, const TArray<uint8_t>& bytes,
             std::initializer_list<ZMemoryResourceSource::SReference> references = {}) {
        m_Resources.Source().AddResource(IdOf(path), type, bytes.Data(), bytes.Size(), references);
    }
    ZResourcePtr Load(const char* path) { return m_Resources.Manager().LoadResourceBlocking(IdOf(path)); }

    ZScopedTextKey m_Key;
    ZApplicationWithPackages m_Application;
    ZTestResourceSystem m_Resources;
    ZTextListInstaller m_TextLists;
    ZTextLineInstaller m_TextLines;
    ZLocalizationInstaller m_Localizations;
    ZRuntimeLocalizedVideoInstaller m_Videos;
};

// Bytes from a hexadecimal text.
inline TArray<uint8_t> FromHex(const char* hex) {
    TArray<uint8_t> bytes;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) bytes.PushBack(uint8_t(nibble(p[0]) << 4 | nibble(p[1])));
    return bytes;
}

// A copy of the bytes with the 32-bit word at the offset replaced, and one cut to the size: the
// damaged forms of good data that the readers must refuse.
template <typename T>
TArray<uint8_t> WithWord(const TArray<uint8_t>& bytes, uint32_t at, T value) {
    static_assert(sizeof(T) == 4);
    TArray<uint8_t> out = bytes;
    std::memcpy(out.Data() + at, &value, 4);
    return out;
}
inline TArray<uint8_t> CutTo(const TArray<uint8_t>& bytes, uint32_t size) {
    TArray<uint8_t> out = bytes;
    out.Resize(size);
    return out;
}

} // namespace localization_test
