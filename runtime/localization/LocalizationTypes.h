#pragma once
// The reflected types of "runtime.localization": the entity classes ZConditionalTextLineEntity,
// ZConditionalTextLineListEntity, ZLocaleCompareEntity, ZEngineRegionCompareEntity,
// ZCurrentLocaleEntity, ZSubtitleSpeakerAliasEntity, ZSweetRefTest and ZTextListEntity (with their
// properties, input pins and interfaces), the interface IConditionalTextLine, the record
// SLocalizedVideoData, the enumerations ELocale, ERegionId and
// ZSubtitleSpeakerAliasEntity.EApplicabilityBit, and the reference, array and resource-pointer types
// their properties use. Each description is filled once per process; registering again is harmless.
void RegisterLocalizationTypes();
