// The all-languages localization resource ("LOCR"), the localization registry with the text
// language switch, and localized video data ("RTLV") with its subtitle track.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "LocalizationTestSupport.h"
#include "runtime/localization/LocalizationResourceRegistry.h"
#include "runtime/localization/Locales.h"
#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/localization/ZVideoSubtitleTrack.h"
#include "tools/localization/ZLocalizationDataWriter.h"

using namespace localization_test;

namespace {

constexpr uint32_t kStartId = 0x02E66EE1u; // "menu_start"

class LocalizationResource : public LocalizationResources {
protected:
    // Texts of "menu_start" in the given languages ("<code>" as the text).
    TArray<uint8_t> Resource(std::initializer_list<const char*> codes, bool all) {
        ZLocalizationResourceWriter writer(kTestKey);
        writer.SetBuildAllLanguages(all);
        for (const char* code : codes) {
            writer.Language(ZString::FromCString(code)).Add("menu_start"_zs, ZString::FromCString(code));
        }
        return writer.Write();
    }
    ZString Find(uint32_t id) {
        ZString text = "none"_zs;
        FindTextInLocalizationResources(id, text);
        return text;
    }
    const ZTextList* ListOf(const ZResourcePtr& pointer) { return static_cast<const ZTextList*>(pointer.GetRawPointer()); }

    ZLocalizationManager m_Manager;
};

TEST_F(LocalizationResource, TheActiveLanguagesListIsInstalledAndFoundThroughTheRegistry) {
    Add("assembly:/texts.locr", kLocalizationResourceType, Resource({"xx", "en", "fr"}, false));
    const uint32_t before = GetLocalizationResourceCount();
    {
        const ZResourcePtr texts = Load("assembly:/texts.locr");
        ASSERT_EQ(texts.GetState(), RESOURCE_STATE_VALID);
        ZString out;
        EXPECT_TRUE(TextListFindText(ListOf(texts), kStartId, out));
        EXPECT_STREQ(out.CStr(), "en");
        EXPECT_EQ(GetLocalizationResourceCount(), before + 1);
        EXPECT_STREQ(Find(kStartId).CStr(), "en");
        EXPECT_STREQ(Find(0x12345678u).CStr(), "none");
    }
    // Unloaded with its last reference: no longer registered.
    m_Resources.Manager().Update(true, 0.0f);
    EXPECT_EQ(GetLocalizationResourceCount(), before);
    EXPECT_STREQ(Find(kStartId).CStr(), "none");
}

TEST_F(LocalizationResource, ALanguageWithoutTextsTakesTheFirstLanguagesList) {
    Add("assembly:/xx-only.locr", kLocalizationResourceType, Resource({"xx", "de"}, false));
    const ZResourcePtr texts = Load("assembly:/xx-only.locr");
    ASSERT_EQ(texts.GetState(), RESOURCE_STATE_VALID);
    ZString out;
    EXPECT_TRUE(TextListFindText(ListOf(texts), kStartId, out));
    EXPECT_STREQ(out.CStr(), "xx");
}

TEST_F(LocalizationResource, EveryLanguageIsBuiltWhenAskedAndGoesWithTheResource) {
    Add("assembly:/all.locr", kLocalizationResourceType, Resource({"fr", "en", "ru"}, true));
    const ZResourcePtr texts = Load("assembly:/all.locr");
    ASSERT_EQ(texts.GetState(), RESOURCE_STATE_VALID);
    ZString out;
    EXPECT_TRUE(TextListFindText(ListOf(texts), kStartId, out));
    EXPECT_STREQ(out.CStr(), "en");
    // The array of all languages is the resource manager's language object of the entry.
    auto* all = static_cast<TArray<ZTextList*>*>(m_Resources.Manager().FindLanguageObject(texts.GetIndex()));
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->Size(), kSupportedLocaleCount);
    EXPECT_EQ((*all)[0], nullptr);                  // "xx": none
    EXPECT_EQ((*all)[1], ListOf(texts));            // "en"
    ASSERT_NE((*all)[6], nullptr);                  // "ru"
    EXPECT_TRUE(TextListFindText((*all)[6], kStartId, out));
    EXPECT_STREQ(out.CStr(), "ru");
}

TEST_F(LocalizationResource, ATextLanguageSwitchReloadsEveryRegisteredResource) {
    Add("assembly:/one.locr", kLocalizationResourceType, Resource({"en", "fr", "de"}, false));
    Add("assembly:/all.locr", kLocalizationResourceType, Resource({"xx", "en", "fr"}, true));
    const ZResourcePtr one = Load("assembly:/one.locr");
    const ZResourcePtr all = Load("assembly:/all.locr");
    ASSERT_TRUE(one.IsValid() && all.IsValid());
    EXPECT_STREQ(Find(kStartId).CStr(), "en");
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_fr));
    m_Resources.UpdateUntilIdle();
    ZString out;
    EXPECT_TRUE(TextListFindText(ListOf(one), kStartId, out));
    EXPECT_STREQ(out.CStr(), "fr");
    EXPECT_TRUE(TextListFindText(ListOf(all), kStartId, out));
    EXPECT_STREQ(out.CStr(), "fr");
    EXPECT_STREQ(Find(kStartId).CStr(), "fr");
    // "de": the resource with every language falls back to "xx".
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_de));
    m_Resources.UpdateUntilIdle();
    EXPECT_TRUE(TextListFindText(ListOf(one), kStartId, out));
    EXPECT_STREQ(out.CStr(), "de");
    EXPECT_TRUE(TextListFindText(ListOf(all), kStartId, out));
    EXPECT_STREQ(out.CStr(), "xx");
    EXPECT_EQ(GetLocalizationResourceCount(), 2u);
}

// Readers on other threads look texts up while the main thread switches the text language (the
// resources are reloaded on the install thread) and unloads and loads a resource.
TEST_F(LocalizationResource, LookupsOnOtherThreadsSeeOneLanguageOrTheOtherWhileItSwitches) {
    Add("assembly:/one.locr", kLocalizationResourceType, Resource({"en", "fr"}, false));
    Add("assembly:/two.locr", kLocalizationResourceType, Resource({"en", "fr"}, true));
    ZResourcePtr one = Load("assembly:/one.locr");
    const ZResourcePtr two = Load("assembly:/two.locr");
    ASSERT_TRUE(one.IsValid() && two.IsValid());
    std::atomic<bool> done{false};
    std::atomic<int32_t> wrong{0};
    std::atomic<int32_t> found{0};
    std::vector<std::thread> readers;
    for (int32_t i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done.load(std::memory_order_acquire)) {
                ZString text;
                if (!FindTextInLocalizationResources(kStartId, text)) continue;
                found.fetch_add(1, std::memory_order_relaxed);
                if (text != "en"_zs && text != "fr"_zs) wrong.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (int32_t round = 0; round < 20; ++round) {
        ASSERT_TRUE(m_Manager.SetActiveTextLocale(round % 2 == 0 ? eLocale_fr : eLocale_en));
        m_Resources.UpdateUntilIdle();
        if (round == 10) {
            one.Release();
            m_Resources.UpdateUntilIdle();
            one = Load("assembly:/one.locr");
        }
    }
    while (found.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
    done.store(true, std::memory_order_release);
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_STREQ(Find(kStartId).CStr(), "en");
}

// A damaged resource fails its install and registers no list.
TEST_F(LocalizationResource, DamagedResourcesFailAndRegisterNothing) {
    const TArray<uint8_t> good = Resource({"en"}, false);
    auto with = [&](uint32_t at, int32_t value) { return WithWord(good, at, value); };
    auto cut = [&](uint32_t size) { return CutTo(good, size); };
    const uint32_t enOffset = 1 + 4 * 1;
    struct SCase {
        const char* m_szPath;
        TArray<uint8_t> m_aBytes;
    };
    const SCase cases[] = {
        {"assembly:/header.locr", cut(20)},
        {"assembly:/offset-past-end.locr", with(enOffset, int32_t(good.Size()))},
        {"assembly:/negative-offset.locr", with(enOffset, -2)},
        {"assembly:/block-cut.locr", cut(good.Size() - 4)},
        {"assembly:/no-texts.locr", with(enOffset, -1)}, // neither "en" nor "xx" has texts
        {"assembly:/huge-count.locr", with(41, int32_t(0x7FFFFFFF))},
    };
    const uint32_t before = GetLocalizationResourceCount();
    for (const SCase& c : cases) {
        Add(c.m_szPath, kLocalizationResourceType, c.m_aBytes);
        const ZResourcePtr texts = Load(c.m_szPath);
        EXPECT_EQ(texts.GetState(), RESOURCE_STATE_FAILED) << c.m_szPath;
        EXPECT_EQ(GetLocalizationResourceCount(), before) << c.m_szPath;
    }
    // With bit 0, one damaged language fails the whole resource.
    TArray<uint8_t> all = Resource({"en", "fr"}, true);
    const int32_t past = int32_t(all.Size());
    std::memcpy(all.Data() + 1 + 4 * 2, &past, 4); // "fr"
    Add("assembly:/all-damaged.locr", kLocalizationResourceType, all);
    EXPECT_EQ(Load("assembly:/all-damaged.locr").GetState(), RESOURCE_STATE_FAILED);
    EXPECT_EQ(GetLocalizationResourceCount(), before);
}

// ---- localized video --------------------------------------------------------------------------

class LocalizedVideo : public LocalizationResource {
protected:
    void AddVideo(const char* path, const SLocalizedVideoData& plain) {
        TArray<uint8_t> bytes;
        TArray<ZRuntimeResourceID> references;
        ZString error;
        ASSERT_TRUE(WriteLocalizedVideoData(plain, bytes, references, error, kTestKey)) << error.CStr();
        TArray<ZMemoryResourceSource::SReference> list;
        for (const ZRuntimeResourceID& id : references) {
            list.PushBack(ZMemoryResourceSource::SReference{id, MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK)});
        }
        m_Resources.Source().AddResource(IdOf(path), kLocalizedVideoResourceType, bytes.Data(), bytes.Size(), list);
    }
    static SLocalizedVideoData Data(std::initializer_list<const char*> audio, std::initializer_list<const char*> text) {
        SLocalizedVideoData data;
        for (const char* code : audio) {
            data.AudioLanguages.PushBack(ZString::FromCString(code));
            data.VideoRidsPerAudioLanguage.PushBack(IdOf((std::string("assembly:/video_") + code + ".pc_video").c_str()));
        }
        for (const char* code : text) {
            data.SubtitleLanguages.PushBack(ZString::FromCString(code));
            data.SubtitleMarkupsPerLanguage.PushBack(
                ZString::FromCString((std::string("//[Anna]\\\\ //(0,1)\\\\ in ") + code).c_str()));
        }
        return data;
    }
};

TEST_F(LocalizedVideo, InstalledDataIsReadableAndPicksTheVoiceLanguagesVideo) {
    AddVideo("assembly:/intro.localizedvideo", Data({"en", "fr"}, {"en", "de"}));
    TResourcePtr<SLocalizedVideoData> video = Load("assembly:/intro.localizedvideo");
    ASSERT_EQ(video.GetState(), RESOURCE_STATE_VALID);
    const SLocalizedVideoData& data = *video.GetRawPointer();
    ASSERT_EQ(data.AudioLanguages.Size(), 2u);
    EXPECT_STREQ(data.AudioLanguages[1].CStr(), "fr"); // deciphered at install
    EXPECT_STREQ(data.SubtitleMarkupsPerLanguage[1].CStr(), "//[Anna]\\\\ //(0,1)\\\\ in de");
    EXPECT_EQ(data.GetVideoForAudioLanguage("fr"_zs), IdOf("assembly:/video_fr.pc_video"));
    EXPECT_EQ(data.GetVideoForAudioLanguage("ru"_zs), IdOf("assembly:/video_en.pc_video")); // falls back to "en"
    EXPECT_EQ(GetVideoForActiveAudioLanguage(data), IdOf("assembly:/video_en.pc_video"));
    ASSERT_TRUE(m_Manager.SetActiveVoiceLocale(eLocale_fr));
    EXPECT_EQ(GetVideoForActiveAudioLanguage(data), IdOf("assembly:/video_fr.pc_video"));

    AddVideo("assembly:/no-en.localizedvideo", Data({"fr"}, {}));
    TResourcePtr<SLocalizedVideoData> other = Load("assembly:/no-en.localizedvideo");
    ASSERT_EQ(other.GetState(), RESOURCE_STATE_VALID);
    EXPECT_FALSE(other->GetVideoForAudioLanguage("ru"_zs).IsValid());
}

TEST_F(LocalizedVideo, DamagedImagesFail) {
    TArray<uint8_t> bytes;
    TArray<ZRuntimeResourceID> references;
    ZString error;
    ASSERT_TRUE(WriteLocalizedVideoData(Data({"en"}, {"en"}), bytes, references, error, kTestKey));
    m_Resources.Source().AddResource(IdOf("assembly:/cut.localizedvideo"), kLocalizedVideoResourceType, bytes.Data(),
                                     bytes.Size() - 6);
    EXPECT_EQ(Load("assembly:/cut.localizedvideo").GetState(), RESOURCE_STATE_FAILED);
    const char garbage[] = "BIN1 but nothing after it";
    m_Resources.Source().AddResource(IdOf("assembly:/garbage.localizedvideo"), kLocalizedVideoResourceType, garbage,
                                     sizeof garbage);
    EXPECT_EQ(Load("assembly:/garbage.localizedvideo").GetState(), RESOURCE_STATE_FAILED);
}

TEST_F(LocalizedVideo, TheSubtitleTrackFollowsTheTextLanguageAndItsTimes) {
    AddVideo("assembly:/intro.localizedvideo", Data({"en"}, {"en", "fr"}));
    const ZResourcePtr video = Load("assembly:/intro.localizedvideo");
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_fr));
    ZVideoSubtitleTrack track;
    track.SetVideo(video);
    ASSERT_EQ(track.GetLines().Count(), 1u);
    EXPECT_STREQ(track.GetLines().m_aLines[0].m_sText.CStr(), "in fr");
    EXPECT_TRUE(track.HasChanged(0.5f));
    track.Update(0.5f);
    EXPECT_STREQ(track.GetText().CStr(), "in fr");
    EXPECT_STREQ(track.GetSpeaker().CStr(), "Anna");
    EXPECT_FLOAT_EQ(track.GetNextChangeTime(), 0.55f);
    EXPECT_FALSE(track.HasChanged(0.52f)); // before the next change time
    EXPECT_FALSE(track.HasChanged(0.9f));  // the same line
    EXPECT_TRUE(track.HasChanged(1.2f));   // the line has ended
    track.Update(1.2f);
    EXPECT_TRUE(track.GetText().IsEmpty());
    EXPECT_FLOAT_EQ(track.GetNextChangeTime(), 1.35f);
    // A language without subtitles has no lines.
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_de));
    track.SetVideo(video);
    EXPECT_EQ(track.GetLines().Count(), 0u);
    track.Clear();
    EXPECT_EQ(track.GetLines().Count(), 0u);
}

} // namespace
