// End to end, on a scene written by the scene-authoring kit and read from a package: an
// all-languages localization resource ("LOCR") with English and French texts, a text line ("LINE")
// into it, and a scene with a text-list entity, the current-locale entity, a speaker alias named by
// the text line and a game-statistic setter. The modules "Runtime.Localization" and
// "Runtime.GameStats" run their parts; the frames go through the game loop's frame update registry.
// A text-language switch reloads the texts and fires the change pin, upon which the key is looked
// up again (the scene's connection counts the texts in a statistic); a subtitle line found in the
// resource changes on time with the speaker's localized name; the statistics come out as JSON.
//
// The current-locale entity's pins are known only by their ids, which no name of a template
// connection gives: the test itself answers its change pin by signalling the text entity's key.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LocalizationTestSupport.h"
#include "runtime/entity/EntityResourceInstall.h"
#include "runtime/entity/IEntityBlueprintFactory.h"
#include "runtime/entity/ZEntityManager.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/ZGameTimeManager.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/gamestats/ZGameStatEntities.h"
#include "runtime/gamestats/ZGameStats.h"
#include "runtime/gamestats/ZRuntimeGameStatsModule.h"
#include "runtime/localization/LocalizationResourceRegistry.h"
#include "runtime/localization/LocalizationTypes.h"
#include "runtime/localization/Locales.h"
#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/localization/ZRuntimeLocalizationModule.h"
#include "runtime/localization/ZSubtitleManager.h"
#include "runtime/localization/ZSubtitleSpeakerAliasEntity.h"
#include "runtime/localization/ZTextListEntity.h"
#include "runtime/localization/testing/ZPinRecorder.h"
#include "tools/entityauthoring/ZAuthoringTestWorld.h"
#include "tools/entityauthoring/ZEntityAuthoring.h"
#include "tools/entityauthoring/ZTemplateAuthoring.h"
#include "tools/localization/ZLocalizationDataWriter.h"
#include "tools/packagewriter/tests/PackageTestFolder.h"

using namespace localization_test;

namespace {

constexpr const char* kIntroMarkup[2] = {"//[Anna]\\\\ //(0,1.5)\\\\ Hello //(1.5,3)\\\\ World",
                                         "//[Anna]\\\\ //(0,1.5)\\\\ Bonjour //(1.5,3)\\\\ Monde"};

template <typename T>
ZVariant Constant(const T& value) {
    ZVariant variant;
    variant.Set(value);
    return variant;
}

// A dialogue line being spoken: its clock is the test's.
class ZSpokenLine final : public ISubtitledPlayer {
public:
    bool IsSubtitledPlayerPlaying() override { return true; }
    float GetSubtitlePlaybackTime() override { return m_fTime; }
    const char* GetSubtitledPlayerName() override { return "line"; }
    float GetSubtitledPlayerValue() override { return 0.0f; }
    uint64_t GetSubtitleSourceId() override { return 1; }
    const ZResourcePtr& GetSubtitleResource() override { return m_Resource; }
    void OnSubtitlesTaken() override {}
    SSubtitleValue GetSubtitleValueA() override { return SSubtitleValue(); }
    SSubtitleValue GetSubtitleValueB() override { return SSubtitleValue(); }
    bool GetSubtitleFlag() override { return false; }

    float m_fTime = 0.0f;
    ZResourcePtr m_Resource;
};

class LocalizedScene : public testing::Test {
protected:
    void SetUp() override {
        RegisterLocalizationTypes();
        RegisterGameStatsTypes();
        // The localization data, written by the localization tools into the kit's resources.
        ZLocalizationResourceWriter texts(kTestKey);
        const char* names[2] = {"Anna Smith", "Anne Dupont"};
        const char* starts[2] = {"Begin", "Commencer"};
        for (int32_t i = 0; i < 2; ++i) {
            texts.Language(i == 0 ? "en"_zs : "fr"_zs)
                .Add("menu_start"_zs, ZString::FromCString(starts[i]))
                .Add("intro_line"_zs, ZString::FromCString(kIntroMarkup[i]))
                .Add("anna_name"_zs, ZString::FromCString(names[i]));
        }
        const ZRuntimeResourceID textsId =
            m_Kit.AddResource("assembly:/localization/scene.locr"_zs, kLocalizationResourceType, texts.Write(), {}).m_ID;
        TArray<SAuthoredReference> lineReferences;
        lineReferences.PushBack(SAuthoredReference{textsId, kAuthoredInstallDependency});
        const ZRuntimeResourceID nameId =
            m_Kit.AddResource("assembly:/localization/anna.textline"_zs, kTextLineResourceType,
                              WriteTextLineData(HashLocalizationKey("anna_name"_zs)), lineReferences)
                .m_ID;

        // The scene: a text entity whose texts a setter counts, the current-locale entity and the
        // speaker alias.
        const SAuthoredEntityType spatial = m_Kit.AddNativeEntity("localization/spatial"_zs, TypeOf<ZSpatialEntity>());
        const SAuthoredEntityType textList = m_Kit.AddNativeEntity("localization/textlist"_zs, TypeOf<ZTextListEntity>());
        const SAuthoredEntityType locale = m_Kit.AddNativeEntity("localization/locale"_zs, TypeOf<ZCurrentLocaleEntity>());
        const SAuthoredEntityType alias =
            m_Kit.AddNativeEntity("localization/alias"_zs, TypeOf<ZSubtitleSpeakerAliasEntity>());
        const SAuthoredEntityType setter = m_Kit.AddNativeEntity("localization/statsetter"_zs, TypeOf<ZGameStatSetterEntity>());
        ZTemplateAuthoring layout;
        const int32_t root = layout.AddSubEntity(spatial, "Scene"_zs);
        m_nTexts = layout.AddSubEntity(textList, "Texts"_zs, root);
        layout.SetResourceId(m_nTexts, "m_pTextListResource", textsId);
        m_nLocale = layout.AddSubEntity(locale, "Locale"_zs, root);
        const int32_t anna = layout.AddSubEntity(alias, "Anna"_zs, root);
        layout.SetValue(anna, "m_characterID", "Anna"_zs);
        layout.SetValue(anna, "m_characterNameRaw", "Anna (raw)"_zs);
        layout.SetResourceId(anna, "m_characterNameLocalized", nameId);
        layout.SetValue(anna, "m_bitfieldApplicability", int32_t(eSubtitleSpeaker_InGame | eSubtitleSpeaker_Video));
        const int32_t lookups = layout.AddSubEntity(setter, "Lookups"_zs, root);
        layout.SetValue(lookups, "m_sNamespace", "ui"_zs);
        layout.SetValue(lookups, "m_sKey", "textLookups"_zs);
        layout.SetValue(lookups, "m_bIncrement", true);
        layout.Connect(m_nTexts, "Text"_zs, lookups, "Int32"_zs, Constant(int32_t(1)));
        m_Scene = m_Kit.AddScene("assembly:/scenes/localized.entity"_zs, layout);
        ASSERT_FALSE(m_Kit.HasError()) << m_Kit.GetError().CStr();

        // Packaged and mounted; the installers work on the package's resource system.
        ZPackageWriter writer;
        m_Kit.WriteInto(writer);
        ASSERT_EQ(writer.GetResourceCount(), m_Kit.GetResources().Size());
        m_Folder.Write(writer, "chunk0.rpkg");
        TArray<ZString> packages;
        packages.PushBack(ZString::FromCString(m_Folder.RuntimePath("chunk0.rpkg").c_str()));
        ASSERT_TRUE(MountPackageFiles(packages, ZResourceTable::MOUNT_BASE));
        // The package definition that the localization manager's language list reads: one chunk, and
        // French.
        if (FILE* file = std::fopen(m_Folder.RuntimePath("packagedefinition.txt").c_str(), "w")) {
            std::fputs("@chunk\nassembly:/scenes/localized.entity\n@lang fr\n", file);
            std::fclose(file);
        }
        RegisterEntityResourceInstallers(&m_Folder.Manager());
        ASSERT_TRUE(m_Localization.Initialize());
        ASSERT_TRUE(m_GameStats.Initialize());
        m_Localization.OnStart();
        m_bModules = true;
        ZSubtitleManager::GetInstance()->GetLineChangedEvent().AddListener(
            ZDelegate<void(const SSubtitleRecord*)>(this, &LocalizedScene::OnLine));
    }

    void TearDown() override {
        if (!m_SceneEntity.IsEmpty()) {
            GetEntityBlueprintFactory(m_SceneEntity)->SetEntityStarted(m_SceneEntity, false, nullptr);
            m_World.Entities().DeleteEntity(m_SceneEntity);
        }
        m_SceneType.Release();
        m_Folder.Resources().UpdateUntilIdle();
        if (m_bModules) {
            ZSubtitleManager::GetInstance()->GetLineChangedEvent().RemoveListener(
                ZDelegate<void(const SSubtitleRecord*)>(this, &LocalizedScene::OnLine));
            ZSubtitleManager::GetInstance()->RemovePlayer(&m_Line);
            m_Localization.OnStop();
            m_GameStats.Shutdown();
            m_Localization.Shutdown();
        }
        UnregisterEntityResourceInstallers();
    }

    // Loads the scene from the package, spawns it below nothing and runs its start pass.
    void Spawn() {
        m_SceneType = m_Folder.Manager().GetResourcePtrFromRuntimeResourceID(m_Scene.m_Type);
        ASSERT_TRUE(m_Folder.Resources().UpdateUntilIdle());
        ASSERT_EQ(m_SceneType.GetState(), RESOURCE_STATE_VALID);
        const ZEntityRef none;
        ZEntityRef out;
        m_SceneEntity = m_World.Entities().SpawnEntityFromResource(out, m_SceneType, &none, nullptr, kInvalidEntityId);
        ASSERT_FALSE(m_SceneEntity.IsEmpty());
        GetEntityBlueprintFactory(m_SceneEntity)->SetEntityStarted(m_SceneEntity, true, nullptr);
    }
    template <typename T>
    T* Sub(int32_t index) {
        return GetEntityBlueprintFactory(m_SceneEntity)->GetSubEntity(m_SceneEntity, index).QueryInterface<T>();
    }

    // One frame of dt seconds of game and real time through the frame update registry; the spoken
    // line's clock moves along.
    void RunFrame(float dt) {
        ZGameTimeManager* clock = ZGameTimeManager::GetInstance();
        SGameUpdateEvent update;
        update.m_nGameTimeDelta = update.m_nRealTimeDelta = int64_t(double(dt) * 1048576.0);
        update.m_nPreviousGameTime = clock->m_nGameTime;
        clock->m_nGameTime += update.m_nGameTimeDelta;
        update.m_nGameTime = update.m_nRealTime = clock->m_nGameTime;
        m_Line.m_fTime += dt;
        ZGameLoopManager::GetInstance()->GetFrameUpdateRegistry()->RunUpdates(update, ePlayMode_Playing);
    }
    // Frames of 50 ms until the spoken line's clock reaches t.
    void RunUntil(float t) {
        while (m_Line.m_fTime + 0.025f < t) RunFrame(0.05f);
    }
    // The line the subtitle manager shows: "[speaker's name] text", or "" for none.
    std::string Shown() const {
        const SSubtitleRecord& shown = ZSubtitleManager::GetInstance()->GetDisplayed();
        if (shown.m_sText.IsEmpty()) return std::string();
        return std::string("[") + GetSpeakerName(shown.m_sSpeaker, eSubtitleSpeaker_InGame).CStr() + "] " +
               shown.m_sText.CStr();
    }
    // The intro line's markup as the text language gives it, spoken from its start.
    void Speak() {
        ZString markup;
        ASSERT_TRUE(FindTextInLocalizationResources(HashLocalizationKey("intro_line"_zs), markup));
        m_Line.m_fTime = 0.0f;
        ZSubtitleManager::GetInstance()->SetPlayer(&m_Line, markup);
    }
    void OnLine(const SSubtitleRecord* record) { m_aLines.push_back(record->m_sText.CStr()); }

    ZScopedTextKey m_Key;
    ZAuthoringTestWorld m_World;   // the entity system and the game loop
    ZPackageTestFolder m_Folder;   // the package's resource system, the process's from here on
    ZEntityAuthoring m_Kit;
    ZRuntimeLocalizationModule m_Localization;
    ZRuntimeGameStatsModule m_GameStats;
    bool m_bModules = false;
    SAuthoredEntityType m_Scene;
    int32_t m_nTexts = -1;
    int32_t m_nLocale = -1;
    ZResourcePtr m_SceneType;
    ZEntityRef m_SceneEntity;
    ZSpokenLine m_Line;
    std::vector<std::string> m_aLines;
};

TEST_F(LocalizedScene, ALanguageSwitchReloadsTextsAndFiresPinsSubtitlesKeepTimeAndStatisticsBecomeJson) {
    RunFrame(0.0f); // the start-up choice is announced before the scene is there
    Spawn();
    ZTextListEntity* texts = Sub<ZTextListEntity>(m_nTexts);
    ZCurrentLocaleEntity* locale = Sub<ZCurrentLocaleEntity>(m_nLocale);
    ASSERT_NE(texts, nullptr);
    ASSERT_NE(locale, nullptr);
    ZPinRecorder recorder;
    recorder.Listen(*texts, ZTextListEntity::kTextPin);
    recorder.Listen(*locale, ZCurrentLocaleEntity::kTextChangedPin);
    RunFrame(0.05f);
    EXPECT_EQ(recorder.Count(ZCurrentLocaleEntity::kTextChangedPin), 0u);

    // English: the text entity answers its key from the packaged resource.
    const ZString key = "MENU_START"_zs;
    const ZVariantRef argument(key);
    const auto lookUp = [&] { texts->GetEntityRef().SignalInputPin(ZTextListEntity::kKeyPin, &argument); };
    lookUp();
    EXPECT_STREQ(recorder.Last<ZString>(ZTextListEntity::kTextPin).CStr(), "Begin");

    // The spoken line's subtitles, on time: the first line at once, the second 0.15 s after the
    // first went at 1.5 s, nothing once the line is over.
    Speak();
    RunFrame(0.0f);
    EXPECT_EQ(Shown(), "[Anna Smith] Hello");
    RunUntil(1.45f);
    EXPECT_EQ(Shown(), "[Anna Smith] Hello");
    RunUntil(1.6f);
    EXPECT_EQ(Shown(), "");
    RunUntil(1.75f);
    EXPECT_EQ(Shown(), "[Anna Smith] World");
    RunUntil(3.5f);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(m_aLines.size(), 4u); // Hello, none, World, none

    // To French: the resource is reloaded from the package at once; the change is announced on the
    // next frame, and the key looked up again gives the French text.
    ASSERT_TRUE(ZLocalizationManager::GetInstance()->SetActiveTextLocale(eLocale_fr));
    ASSERT_TRUE(m_Folder.Resources().UpdateUntilIdle());
    ZString found;
    ASSERT_TRUE(FindTextInLocalizationResources(HashLocalizationKey("menu_start"_zs), found));
    EXPECT_STREQ(found.CStr(), "Commencer");
    EXPECT_EQ(recorder.Count(ZTextListEntity::kTextPin), 1u);
    RunFrame(0.05f);
    EXPECT_EQ(recorder.Count(ZCurrentLocaleEntity::kTextChangedPin), 1u);
    EXPECT_EQ(GetActiveLocaleIndex(), int32_t(eLocale_fr));
    lookUp();
    ASSERT_EQ(recorder.Count(ZTextListEntity::kTextPin), 2u);
    EXPECT_STREQ(recorder.Last<ZString>(ZTextListEntity::kTextPin).CStr(), "Commencer");

    // The same line spoken again: the French subtitles with the speaker's French name.
    Speak();
    RunFrame(0.0f);
    EXPECT_EQ(Shown(), "[Anne Dupont] Bonjour");
    RunUntil(1.75f);
    EXPECT_EQ(Shown(), "[Anne Dupont] Monde");

    // Back to English, then a statistic of the test's own: the statistics as JSON.
    ASSERT_TRUE(ZLocalizationManager::GetInstance()->SetActiveTextLocale(eLocale_en));
    ASSERT_TRUE(m_Folder.Resources().UpdateUntilIdle());
    RunFrame(0.05f);
    EXPECT_EQ(recorder.Count(ZCurrentLocaleEntity::kTextChangedPin), 2u);
    lookUp();
    EXPECT_STREQ(recorder.Last<ZString>(ZTextListEntity::kTextPin).CStr(), "Begin");
    GetGameStats()->SetFloat32("subtitles"_zs, "secondsShown"_zs, 4.5f);
    EXPECT_STREQ(GetGameStats()->ToJson().CStr(),
                 "{\"subtitles\":{\"secondsShown\":4.500000},\"ui\":{\"textLookups\":3}}");
}

} // namespace
