#include "runtime/localization/LocalizationTypes.h"

#include <mutex>

#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/entity/EntityModuleTypes.h"
#include "runtime/entity/EntityRefTypes.h"
#include "runtime/localization/EntityClassDescription.h"
#include "runtime/localization/SLocalizedVideoData.h"
#include "runtime/localization/ZConditionalTextLineEntity.h"
#include "runtime/localization/ZSubtitleSpeakerAliasEntity.h"
#include "runtime/localization/ZTextListEntity.h"
#include "runtime/resource/ResourceTypes.h"

namespace {

// ---- value types --------------------------------------------------------------------------------

const SEnumEntry s_aLocales[] = {{"eLocale_en", 0}, {"eLocale_fr", 1}, {"eLocale_it", 2}, {"eLocale_de", 3},
                                 {"eLocale_es", 4}, {"eLocale_ru", 5}, {"eLocale_mx", 6}, {"eLocale_br", 7},
                                 {"eLocale_pl", 8}, {"eLocale_cn", 9}, {"eLocale_jp", 10}, {"eLocale_tc", 11}};
constinit STypeNameBuffer s_LocaleName("ELocale");
ZEnumTypeInfo s_LocaleType = MakeEnumTypeInfo<ELocale>(s_LocaleName, s_aLocales);

const SEnumEntry s_aRegions[] = {{"eRegion_Default", 0}, {"eRegion_Japan", 1}, {"eRegion_Asia", 2}};
constinit STypeNameBuffer s_RegionName("ERegionId");
ZEnumTypeInfo s_RegionType = MakeEnumTypeInfo<ERegionId>(s_RegionName, s_aRegions);

const SEnumEntry s_aApplicability[] = {{"eSubtitleSpeaker_InGame", 1}, {"eSubtitleSpeaker_Video", 2}};
constinit STypeNameBuffer s_ApplicabilityName("ZSubtitleSpeakerAliasEntity.EApplicabilityBit");
ZEnumTypeInfo s_ApplicabilityType = MakeEnumTypeInfo<ESubtitleSpeakerApplicabilityBit>(s_ApplicabilityName, s_aApplicability);

// The installed objects the resource pointers name.
constinit STypeNameBuffer s_TextListName("ZTextList");
ZTypeInfo s_TextListType = MakeTypeInfo<ZTextList>(s_TextListName);
constinit STypeNameBuffer s_TextLineName("STextLine");
ZTypeInfo s_TextLineType = MakeTypeInfo<STextLine>(s_TextLineName);

constinit STypeNameBuffer s_BoolConditionName("IBoolCondition");
constinit STypeNameBuffer s_ConditionalTextLineName("IConditionalTextLine");
ZClassTypeInfo s_BoolConditionType, s_ConditionalTextLineType;
constinit TTemplateTypeNameBuffer<1> s_TextLineArrayName("TArray", TypeOf<TEntityRef<IConditionalTextLine>>());
ZArrayTypeInfo s_TextLineArrayType = MakeArrayTypeInfo<TEntityRef<IConditionalTextLine>>(s_TextLineArrayName);

// ---- entity classes -------------------------------------------------------------------------------

constinit STypeNameBuffer s_ConditionalName("ZConditionalTextLineEntity");
constinit STypeNameBuffer s_ConditionalListName("ZConditionalTextLineListEntity");
constinit STypeNameBuffer s_TextListEntityName("ZTextListEntity");
constinit STypeNameBuffer s_LocaleCompareName("ZLocaleCompareEntity");
constinit STypeNameBuffer s_RegionCompareName("ZEngineRegionCompareEntity");
constinit STypeNameBuffer s_CurrentLocaleName("ZCurrentLocaleEntity");
constinit STypeNameBuffer s_SweetRefName("ZSweetRefTest");
constinit STypeNameBuffer s_AliasName("ZSubtitleSpeakerAliasEntity");
ZClassTypeInfo s_ConditionalType, s_ConditionalListType, s_TextListEntityType, s_LocaleCompareType, s_RegionCompareType,
    s_CurrentLocaleType, s_SweetRefType, s_AliasType;

void Describe() {
    static const STypeBase s_aComponent[] = {{TypeOf<IComponentInterface>(), 0}};
    DescribeEntityInterface<IBoolCondition>(s_BoolConditionType, s_BoolConditionName, s_aComponent, 1);
    DescribeEntityInterface<IConditionalTextLine>(s_ConditionalTextLineType, s_ConditionalTextLineName, s_aComponent, 1);

    using Conditional = ZConditionalTextLineEntity;
    TEntityClassBuilder<Conditional>(s_ConditionalType, s_ConditionalName)
        .Base<ZEntityImpl>()
        .Base<IConditionalTextLine>()
        .Interfaces<Conditional, IEntity, IConditionalTextLine>()
        .Property<&Conditional::m_rEnableCondition>("m_rEnableCondition")
        .NotifyingProperty<&Conditional::m_sText, &Conditional::Refresh>("m_sText")
        .NotifyingProperty<&Conditional::m_rTextLineResource, &Conditional::Refresh>("m_rTextLineResource",
                                                                                    PROPERTY_ENTITY | PROPERTY_RESOURCE)
        .Finish();

    using List = ZConditionalTextLineListEntity;
    TEntityClassBuilder<List>(s_ConditionalListType, s_ConditionalListName)
        .Base<ZEntityImpl>()
        .Base<IConditionalTextLine>()
        .Interfaces<List, IEntity, IConditionalTextLine>()
        .Property<&List::m_aConditionalTextLines>("m_aConditionalTextLines")
        .Finish();

    TEntityClassBuilder<ZTextListEntity>(s_TextListEntityType, s_TextListEntityName)
        .Base<ZEntityImpl>()
        .Interfaces<ZTextListEntity, IEntity>()
        .Property<&ZTextListEntity::m_pTextListResource>("m_pTextListResource", PROPERTY_ENTITY | PROPERTY_RESOURCE)
        .Pin(ZTextListEntity::kKeyPin, MakePinHandler(&ZTextListEntity::OnKey))
        .Finish();

    TEntityClassBuilder<ZLocaleCompareEntity>(s_LocaleCompareType, s_LocaleCompareName)
        .Base<ZEntityImpl>()
        .Interfaces<ZLocaleCompareEntity, IEntity>()
        .Property<&ZLocaleCompareEntity::m_locale>("m_locale")
        .Pin(kCompareInputPin, MakePinHandler(&ZLocaleCompareEntity::OnCompare))
        .Finish();

    TEntityClassBuilder<ZEngineRegionCompareEntity>(s_RegionCompareType, s_RegionCompareName)
        .Base<ZEntityImpl>()
        .Interfaces<ZEngineRegionCompareEntity, IEntity>()
        .Property<&ZEngineRegionCompareEntity::m_region>("m_region")
        .Pin(kCompareInputPin, MakePinHandler(&ZEngineRegionCompareEntity::OnCompare))
        .Finish();

    using Current = ZCurrentLocaleEntity;
    TEntityClassBuilder<Current>(s_CurrentLocaleType, s_CurrentLocaleName)
        .Base<ZEntityImpl>()
        .Interfaces<Current, IEntity>()
        .Pin(Current::kGetVoicePin, MakePinHandler(&Current::OnGetVoice))
        .Pin(Current::kGetTextPin, MakePinHandler(&Current::OnGetText))
        .Pin(Current::kGetRegionPin, MakePinHandler(&Current::OnGetRegion))
        .Finish();

    TEntityClassBuilder<ZSweetRefTest>(s_SweetRefType, s_SweetRefName)
        .Base<ZEntityImpl>()
        .Interfaces<ZSweetRefTest, IEntity>()
        .Property<&ZSweetRefTest::m_TextLine>("m_TextLine", PROPERTY_ENTITY | PROPERTY_RESOURCE)
        .Property<&ZSweetRefTest::m_Text>("m_Text", PROPERTY_ENTITY | PROPERTY_RESOURCE)
        .Finish();

    using Alias = ZSubtitleSpeakerAliasEntity;
    TEntityClassBuilder<Alias>(s_AliasType, s_AliasName)
        .Base<ZEntityImpl>()
        .Interfaces<Alias, IEntity>()
        .Property<&Alias::m_isEnabled>("m_isEnabled")
        .Property<&Alias::m_characterID>("m_characterID")
        .Property<&Alias::m_characterNameRaw>("m_characterNameRaw")
        .Property<&Alias::m_characterNameLocalized>("m_characterNameLocalized", PROPERTY_ENTITY | PROPERTY_RESOURCE)
        .Property<&Alias::m_bitfieldApplicability>("m_bitfieldApplicability")
        .Finish();
}

} // namespace

void RegisterLocalizationTypes() {
    static std::once_flag s_Once;
    std::call_once(s_Once, [] {
        Describe();
        RegisterEntityModuleTypes();
        RegisterResourceTypes();
        RegisterLocalizedVideoDataTypes();
        RegisterTypesOnce({&s_LocaleType, &s_RegionType, &s_ApplicabilityType, &s_TextListType, &s_TextLineType,
                           &s_BoolConditionType, &s_ConditionalTextLineType});
        RegisterEntityRefType<IBoolCondition>();
        RegisterEntityRefType<IConditionalTextLine>();
        RegisterTypesOnce({&s_TextLineArrayType});
        RegisterResourcePtrType<ZTextList>();
        RegisterResourcePtrType<STextLine>();
        RegisterTypesOnce({&s_ConditionalType, &s_ConditionalListType, &s_TextListEntityType, &s_LocaleCompareType,
                           &s_RegionCompareType, &s_CurrentLocaleType, &s_SweetRefType, &s_AliasType});
    });
}
