// The localization entities, speaker aliases and the module "Runtime.Localization".
#include <gtest/gtest.h>

#include <memory>

#include "LocalizationTestSupport.h"
#include "runtime/core/config/Crc32.h"
#include "runtime/core/module/ZModuleManager.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/entity/EntityTypeRegistration.h"
#include "runtime/entity/ZSpatialEntity.h"
#include "runtime/entity/ZGameLoopManager.h"
#include "runtime/entity/tests/EntityTestSupport.h"
#include "runtime/localization/LocalizationTypes.h"
#include "runtime/localization/ZConditionalTextLineEntity.h"
#include "runtime/localization/ZLocalizationManager.h"
#include "runtime/localization/ZRuntimeLocalizationModule.h"
#include "runtime/localization/ZSubtitleManager.h"
#include "runtime/localization/ZSubtitleSpeakerAliasEntity.h"
#include "runtime/localization/ZTextListEntity.h"
#include "runtime/localization/testing/ZPinRecorder.h"
#include "runtime/localization/testing/ZTestBoolCondition.h"
#include "tools/localization/ZLocalizationDataWriter.h"

using namespace localization_test;
using namespace entity_test;

namespace {

struct SRegistered {
    SRegistered() { RegisterLocalizationTypes(); }
};

class LocalizationEntities : public LocalizationResources {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateEntitySlotTable());
        m_pConditionRecord = ZTestBoolCondition::MakeRecord();
    }
    void TearDown() override {
        ZEntityType::Delete(m_pConditionRecord);
        DestroyEntitySlotTable();
    }
    std::unique_ptr<ZTestBoolCondition> Condition(bool value) {
        auto condition = std::make_unique<ZTestBoolCondition>(m_pConditionRecord);
        condition->m_bValue = value;
        return condition;
    }
    void AddMenu() {
        ZTextListWriter texts(kTestKey);
        texts.Add("menu_start"_zs, "Begin"_zs).Add("menu_quit"_zs, "Quit"_zs);
        Add("assembly:/menu.textlist", kTextListResourceType, texts.Write());
        Add("assembly:/start.textline", kTextLineResourceType, WriteTextLineData(HashLocalizationKey("menu_start"_zs)),
            {{IdOf("assembly:/menu.textlist"), kInstallDependency}});
    }

    SRegistered m_Registered;
    ZEntityType* m_pConditionRecord = nullptr;
    ZLocalizationManager m_Manager;
    ZSubtitleSpeakerAliasManager m_Aliases;
};

TEST_F(LocalizationEntities, AConditionalLineOffersItsTextWhileItsConditionHolds) {
    AddMenu();
    TNativeClass<ZConditionalTextLineEntity> lines;
    auto line = lines.Make();
    const ZString raw = "raw text"_zs;
    const ZVariantRef text(raw);
    ASSERT_TRUE(line->GetEntityRef().SetProperty(Crc32Of("m_sText"), &text, true));
    EXPECT_STREQ(line->GetResolvedText().CStr(), "* raw text");
    ZString out;
    EXPECT_FALSE(line->GetText(&out)); // no condition: never available

    auto condition = Condition(false);
    const ZEntityRef conditionRef = condition->GetEntityRef();
    const ZVariantRef conditionValue(conditionRef);
    ASSERT_TRUE(line->GetEntityRef().SetProperty(Crc32Of("m_rEnableCondition"), &conditionValue, true));
    EXPECT_FALSE(line->GetText(&out));
    condition->m_bValue = true;
    EXPECT_TRUE(line->GetText(&out));
    EXPECT_STREQ(out.CStr(), "* raw text");

    // A text line replaces it with the localized text.
    const TResourcePtr<STextLine> start = Load("assembly:/start.textline");
    ASSERT_TRUE(start.IsValid());
    const ZVariantRef lineValue(start);
    ASSERT_TRUE(line->GetEntityRef().SetProperty(Crc32Of("m_rTextLineResource"), &lineValue, true));
    EXPECT_TRUE(line->GetText(&out));
    EXPECT_STREQ(out.CStr(), "Begin");

    // The list answers with its first available line.
    TNativeClass<ZConditionalTextLineListEntity> lists;
    auto list = lists.Make();
    auto off = lines.Make();
    off->m_sText = "off"_zs;
    off->m_rEnableCondition = Condition(false)->GetEntityRef(); // destroyed at once: never asked again
    off->m_rEnableCondition = TEntityRef<IBoolCondition>();
    list->m_aConditionalTextLines.PushBack(TEntityRef<IConditionalTextLine>(off->GetEntityRef()));
    list->m_aConditionalTextLines.PushBack(TEntityRef<IConditionalTextLine>(line->GetEntityRef()));
    ASSERT_NE(list->m_aConditionalTextLines[1].GetRawPointer(), nullptr);
    EXPECT_TRUE(list->GetText(&out));
    EXPECT_STREQ(out.CStr(), "Begin");
    condition->m_bValue = false;
    EXPECT_FALSE(list->GetText(&out));
}

TEST_F(LocalizationEntities, ATextListEntityTurnsKeysIntoTexts) {
    AddMenu();
    TNativeClass<ZTextListEntity> lists;
    auto entity = lists.Make();
    ZPinRecorder recorder;
    recorder.Listen(*entity, ZTextListEntity::kTextPin);
    const ZString key = "MENU_QUIT"_zs;
    const ZVariantRef argument(key);
    entity->GetEntityRef().SignalInputPin(ZTextListEntity::kKeyPin, &argument);
    EXPECT_EQ(recorder.Count(ZTextListEntity::kTextPin), 0u); // no list installed: nothing
    entity->m_pTextListResource = Load("assembly:/menu.textlist");
    entity->GetEntityRef().SignalInputPin(ZTextListEntity::kKeyPin, &argument);
    EXPECT_STREQ(recorder.Last<ZString>(ZTextListEntity::kTextPin).CStr(), "Quit");
    const ZString unknown = "UI_NONE"_zs;
    const ZVariantRef none(unknown);
    entity->GetEntityRef().SignalInputPin(ZTextListEntity::kKeyPin, &none);
    EXPECT_EQ(recorder.Count(ZTextListEntity::kTextPin), 2u);
    EXPECT_TRUE(recorder.Last<ZString>(ZTextListEntity::kTextPin).IsEmpty());
}

TEST_F(LocalizationEntities, CompareEntitiesSignalEqualOrDifferent) {
    TNativeClass<ZLocaleCompareEntity> locales;
    TNativeClass<ZEngineRegionCompareEntity> regions;
    auto locale = locales.Make();
    auto region = regions.Make();
    const int32_t three = 3;
    const ZVariantRef localeValue(TypeOf<ELocale>(), &three);
    ASSERT_TRUE(locale->GetEntityRef().SetProperty(Crc32Of("m_locale"), &localeValue, true));
    region->m_region = eRegion_Japan;
    ZPinRecorder recorder;
    for (ZEntityImpl* entity : {static_cast<ZEntityImpl*>(locale.get()), static_cast<ZEntityImpl*>(region.get())}) {
        recorder.Listen(*entity, kCompareEqualPin);
        recorder.Listen(*entity, kCompareDifferentPin);
    }
    for (const int32_t value : {3, 12, 1}) {
        const ZVariantRef argument(value);
        locale->GetEntityRef().SignalInputPin(kCompareInputPin, &argument);
        region->GetEntityRef().SignalInputPin(kCompareInputPin, &argument);
    }
    // locale: equal for 3; region: equal for 1.
    EXPECT_EQ(recorder.Count(kCompareEqualPin), 2u);
    EXPECT_EQ(recorder.Count(kCompareDifferentPin), 4u);
    ASSERT_EQ(recorder.Signals().size(), 6u);
    EXPECT_EQ(recorder.Signals()[0].m_nPin, kCompareEqualPin);
    EXPECT_EQ(recorder.Signals()[2].m_nPin, kCompareDifferentPin);
}

TEST_F(LocalizationEntities, TheCurrentLocaleEntityReportsAndSignalsChangesOncePerFrame) {
    TNativeClass<ZCurrentLocaleEntity> currents;
    ZPinRecorder recorder;
    auto current = currents.Make();
    for (const uint32_t pin : {ZCurrentLocaleEntity::kVoiceOutPin, ZCurrentLocaleEntity::kTextOutPin,
                               ZCurrentLocaleEntity::kRegionOutPin, ZCurrentLocaleEntity::kVoiceChangedPin,
                               ZCurrentLocaleEntity::kTextChangedPin, ZCurrentLocaleEntity::kRegionChangedPin}) {
        recorder.Listen(*current, pin);
    }
    m_Manager.FrameUpdate(SGameUpdateEvent()); // the start-up choice is announced before the entity listens
    current->Start();
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_de));
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_fr));
    m_Manager.FrameUpdate(SGameUpdateEvent());
    m_Manager.FrameUpdate(SGameUpdateEvent());
    EXPECT_EQ(recorder.Count(ZCurrentLocaleEntity::kTextChangedPin), 1u);
    m_Manager.SetRegion(eRegion_Japan);
    EXPECT_EQ(recorder.Count(ZCurrentLocaleEntity::kRegionChangedPin), 1u);

    current->GetEntityRef().SignalInputPin(ZCurrentLocaleEntity::kGetTextPin, nullptr);
    current->GetEntityRef().SignalInputPin(ZCurrentLocaleEntity::kGetVoicePin, nullptr);
    current->GetEntityRef().SignalInputPin(ZCurrentLocaleEntity::kGetRegionPin, nullptr);
    EXPECT_EQ(recorder.Last<ELocale>(ZCurrentLocaleEntity::kTextOutPin), eLocale_fr);
    EXPECT_EQ(recorder.Last<ELocale>(ZCurrentLocaleEntity::kVoiceOutPin), eLocale_en);
    EXPECT_EQ(recorder.Last<ERegionId>(ZCurrentLocaleEntity::kRegionOutPin), eRegion_Japan);

    // Destroyed: no longer subscribed.
    current.reset();
    ASSERT_TRUE(m_Manager.SetActiveTextLocale(eLocale_en));
    m_Manager.FrameUpdate(SGameUpdateEvent());
    EXPECT_EQ(m_Manager.GetTextLocaleChangedEvent().GetListenerCount(), 0u);
}

TEST_F(LocalizationEntities, TheSweetRefTestDeciphersAWholeList) {
    AddMenu();
    TNativeClass<ZSweetRefTest> tests;
    auto test = tests.Make();
    test->m_Text = Load("assembly:/menu.textlist");
    test->m_TextLine = Load("assembly:/start.textline");
    test->Activate(0);
    EXPECT_EQ(test->GetDecipheredCount(), 3u);
}

TEST_F(LocalizationEntities, SpeakerAliasesNameTheSpeakerForTheirSubtitles) {
    AddMenu();
    TNativeClass<ZSubtitleSpeakerAliasEntity> aliases;
    auto video = aliases.Make();
    video->m_characterID = "npc_07"_zs;
    video->m_characterNameRaw = "Video Name"_zs;
    video->m_bitfieldApplicability = eSubtitleSpeaker_Video;
    auto game = aliases.Make();
    game->m_characterID = "npc_07"_zs;
    game->m_characterNameRaw = "Game Name"_zs;
    game->m_bitfieldApplicability = eSubtitleSpeaker_InGame | eSubtitleSpeaker_Video;
    video->Start();
    game->Start();
    game->Start(); // listed once
    ASSERT_EQ(m_Aliases.Find("npc_07"_zs)->Size(), 2u);
    EXPECT_STREQ(GetSpeakerName("npc_07"_zs, eSubtitleSpeaker_InGame).CStr(), "Game Name");
    EXPECT_STREQ(GetSpeakerName("npc_07"_zs, eSubtitleSpeaker_Video).CStr(), "Video Name");
    EXPECT_STREQ(GetSpeakerName("npc_99"_zs, eSubtitleSpeaker_InGame).CStr(), "npc_99");

    // A false condition skips an alias; a localized name wins over the raw one.
    auto condition = Condition(false);
    video->m_isEnabled = condition->GetEntityRef();
    EXPECT_STREQ(GetSpeakerName("npc_07"_zs, eSubtitleSpeaker_Video).CStr(), "Game Name");
    game->m_characterNameLocalized = Load("assembly:/start.textline");
    EXPECT_STREQ(GetSpeakerName("npc_07"_zs, eSubtitleSpeaker_InGame).CStr(), "Begin");

    game->Stop();
    video->Stop();
    EXPECT_EQ(m_Aliases.Find("npc_07"_zs)->Size(), 0u);
    EXPECT_STREQ(GetSpeakerName("npc_07"_zs, eSubtitleSpeaker_InGame).CStr(), "npc_07");
}

// ---- the module ------------------------------------------------------------------------------------

TEST(LocalizationModule, RegistersItsTypesAndComponentsAndItsFrameUpdates) {
    ZApplicationWithPackages application;
    ZTestResourceSystem resources;
    ZGameLoopManager loop;
    {
        ZRuntimeLocalizationModule module;
        ASSERT_TRUE(module.Initialize());
        EXPECT_NE(ZLocalizationManager::GetInstance(), nullptr);
        EXPECT_NE(ZSubtitleManager::GetInstance(), nullptr);
        EXPECT_NE(ZSubtitleSpeakerAliasManager::GetInstance(), nullptr);
        for (const uint32_t type : {kLocalizationResourceType, kTextListResourceType, kTextLineResourceType,
                                    kLocalizedVideoResourceType}) {
            EXPECT_NE(resources.Manager().GetInstaller(type), nullptr) << std::hex << type;
        }
        for (const char* name : {"ZConditionalTextLineEntity", "ZConditionalTextLineListEntity", "ZLocaleCompareEntity",
                                 "ZEngineRegionCompareEntity", "ZCurrentLocaleEntity", "ZSubtitleSpeakerAliasEntity",
                                 "ZSweetRefTest", "ZTextListEntity", "IConditionalTextLine", "SLocalizedVideoData",
                                 "ELocale", "ERegionId", "ZSubtitleSpeakerAliasEntity.EApplicabilityBit",
                                 "TResourcePtr<STextLine>", "TArray<TEntityRef<IConditionalTextLine>>"}) {
            EXPECT_NE(GetTypeRegistry()->FindType(name), nullptr) << name;
        }
        EXPECT_EQ(module.GetComponent("SubtitleManager"_zs, nullptr), ZSubtitleManager::GetInstance());

        module.OnStart();
        FrameUpdateRegistry* registry = loop.GetFrameUpdateRegistry();
        EXPECT_EQ(registry->GetRegistrationCount(19, eUpdateMode_Always), 1u);
        EXPECT_EQ(registry->GetRegistrationCount(20, eUpdateMode_Always), 1u);
        module.OnStop();
        EXPECT_EQ(registry->GetRegistrationCount(19, eUpdateMode_Always), 0u);
        EXPECT_EQ(registry->GetRegistrationCount(20, eUpdateMode_Always), 0u);
        module.Shutdown();
        EXPECT_EQ(ZLocalizationManager::GetInstance(), nullptr);
        EXPECT_EQ(resources.Manager().GetInstaller(kTextListResourceType), nullptr);
    }
}

// Every class answers QueryInterface with exactly the interfaces of its description.
TEST_F(LocalizationEntities, ClassesAnswerTheirInterfacesOnly) {
    TNativeClass<ZConditionalTextLineEntity> lines;
    auto line = lines.Make();
    EXPECT_EQ(line->QueryInterface(TypeOf<IConditionalTextLine>()), static_cast<IConditionalTextLine*>(line.get()));
    EXPECT_EQ(line->QueryInterface(TypeOf<IEntity>()), static_cast<void*>(line.get()));
    EXPECT_EQ(line->QueryInterface(TypeOf<ZSpatialEntity>()), nullptr);
    EXPECT_EQ(line->GetEntityRef().QueryInterface<IConditionalTextLine>(), static_cast<IConditionalTextLine*>(line.get()));
}

} // namespace
