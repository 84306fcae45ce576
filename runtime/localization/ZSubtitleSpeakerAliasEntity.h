#pragma once
// Speaker aliases: the name a subtitle shows for a speaker id of the markup.
//
// ZSubtitleSpeakerAliasEntity names one speaker id (m_characterID) for in-game subtitles (bit 1 of
// m_bitfieldApplicability), video subtitles (bit 2) or both, with a localized name (a text line) or a
// raw one; its optional condition m_isEnabled must be true for the alias to apply. From its start to
// its stop it is listed under its id by the speaker alias manager.
//
// GetSpeakerName(id, mask): the first listed alias of the id that is enabled and applies to the mask
// gives its localized name when that text line is installed (its text, empty when missing), else its
// raw name; without one, the id itself. In-game subtitles pass the mask 1, video pages and the loading
// screen 2.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/TProcessComponent.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/localization/LocalizedText.h"

// The bits of m_bitfieldApplicability.
enum ESubtitleSpeakerApplicabilityBit : int32_t {
    eSubtitleSpeaker_InGame = 1,
    eSubtitleSpeaker_Video = 2,
};

class ZSubtitleSpeakerAliasEntity : public ZEntityImpl {
public:
    explicit ZSubtitleSpeakerAliasEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZSubtitleSpeakerAliasEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSubtitleSpeakerAliasEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Start() override;
    void Stop() override;

    // Whether it applies to the mask now (its condition unset or true).
    bool Applies(int32_t mask) const;
    // The localized name when its text line is installed, else the raw name.
    ZString GetName() const;

    static TypeID StaticTypeID() { return TypeOf<ZSubtitleSpeakerAliasEntity>(); }

    TEntityRef<IBoolCondition> m_isEnabled;
    ZString m_characterID;
    ZString m_characterNameRaw;
    TResourcePtr<STextLine> m_characterNameLocalized;
    int32_t m_bitfieldApplicability = 0;

private:
    ZString m_sListedID; // the id it is listed under while started
    bool m_bListed = false;
};

class ZSubtitleSpeakerAliasManager final : public TProcessComponent<ZSubtitleSpeakerAliasManager> {
public:
    ZSubtitleSpeakerAliasManager() = default;

    // Lists the alias under the id (the list is made when absent; an alias is listed once).
    void Add(const ZString& id, ZSubtitleSpeakerAliasEntity* alias);
    // Takes it off the id's list (the list may stay empty).
    void Remove(const ZString& id, ZSubtitleSpeakerAliasEntity* alias);
    // The aliases of the id (null when it never had any).
    const TArray<ZSubtitleSpeakerAliasEntity*>* Find(const ZString& id) const { return m_Aliases.FindValue(id); }

    ZString GetSpeakerName(const ZString& id, int32_t mask) const;

private:
    THashMap<ZString, TArray<ZSubtitleSpeakerAliasEntity*>> m_Aliases;
};

// The name shown for a speaker id through the process's alias manager (the id itself without one).
ZString GetSpeakerName(const ZString& id, int32_t mask);
