#pragma once
// The small localization entities: a text list that turns keys into texts on request, two compare
// entities that test a locale or the engine region against a fixed value, the current-locale entity
// that reports the active languages and the region and signals their changes, and a test entity that
// exercises the lookup and the decipher of a whole text list. Pins are known by their ids; outputs are
// signalled only while pin signalling is on.
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/localization/LocalizedText.h"
#include "runtime/localization/Locales.h"

// Input 0xC5766890 (a key, ZString): when the text list is installed, signals 0x9BB908F9 with the
// key's text (the key is not trimmed; the empty text when it has none).
class ZTextListEntity : public ZEntityImpl {
public:
    static constexpr uint32_t kKeyPin = 0xC5766890u;
    static constexpr uint32_t kTextPin = 0x9BB908F9u;

    explicit ZTextListEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZTextListEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnKey(const ZString& key);

    static TypeID StaticTypeID() { return TypeOf<ZTextListEntity>(); }

    TResourcePtr<ZTextList> m_pTextListResource;
};

// Pins shared by the two compare entities: the input 0x727431C1 (int32) signals 0xEF6A3AF3 when it
// equals the entity's value, else 0x9D30B183.
inline constexpr uint32_t kCompareInputPin = 0x727431C1u;
inline constexpr uint32_t kCompareEqualPin = 0xEF6A3AF3u;
inline constexpr uint32_t kCompareDifferentPin = 0x9D30B183u;

class ZLocaleCompareEntity : public ZEntityImpl {
public:
    explicit ZLocaleCompareEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZLocaleCompareEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnCompare(int32_t locale);

    static TypeID StaticTypeID() { return TypeOf<ZLocaleCompareEntity>(); }

    ELocale m_locale = eLocale_en;
};

class ZEngineRegionCompareEntity : public ZEntityImpl {
public:
    explicit ZEngineRegionCompareEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZEngineRegionCompareEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void OnCompare(int32_t region);

    static TypeID StaticTypeID() { return TypeOf<ZEngineRegionCompareEntity>(); }

    ERegionId m_region = eRegion_Default;
};

// Inputs 0x6946D7AD, 0xE8A48C89 and 0x27A4E043 (no argument) signal 0xDB7413C3 with the active voice
// locale, 0x6DE4B4F4 with the active text locale (ELocale) and 0x9596242D with the region
// (ERegionId). From its start until its destruction it signals 0x56E805AB, 0xD0621336 and 0xA8522715
// when the localization manager announces a voice, text or region change.
class ZCurrentLocaleEntity : public ZEntityImpl {
public:
    static constexpr uint32_t kGetVoicePin = 0x6946D7ADu;
    static constexpr uint32_t kGetTextPin = 0xE8A48C89u;
    static constexpr uint32_t kGetRegionPin = 0x27A4E043u;
    static constexpr uint32_t kVoiceOutPin = 0xDB7413C3u;
    static constexpr uint32_t kTextOutPin = 0x6DE4B4F4u;
    static constexpr uint32_t kRegionOutPin = 0x9596242Du;
    static constexpr uint32_t kVoiceChangedPin = 0x56E805ABu;
    static constexpr uint32_t kTextChangedPin = 0xD0621336u;
    static constexpr uint32_t kRegionChangedPin = 0xA8522715u;

    explicit ZCurrentLocaleEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ~ZCurrentLocaleEntity() override;
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZCurrentLocaleEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    void Start() override;

    void OnGetVoice();
    void OnGetText();
    void OnGetRegion();

    static TypeID StaticTypeID() { return TypeOf<ZCurrentLocaleEntity>(); }

private:
    void OnVoiceChanged();
    void OnTextChanged();
    void OnRegionChanged();
    void Unsubscribe();

    bool m_bSubscribed = false;
};

// Its activation looks up the text of m_TextLine and deciphers every text of m_Text, discarding the
// results: it exercises the lookup and the decipher step on a whole list. Nothing is signalled.
class ZSweetRefTest : public ZEntityImpl {
public:
    explicit ZSweetRefTest(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}
    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSweetRefTest>(), this); }
    void* QueryInterface(TypeID type) override;

    void Activate(uint32_t priority) override;
    // The texts deciphered by the last activation (the line's counted with them).
    uint32_t GetDecipheredCount() const { return m_nDeciphered; }

    static TypeID StaticTypeID() { return TypeOf<ZSweetRefTest>(); }

    TResourcePtr<STextLine> m_TextLine;
    TResourcePtr<ZTextList> m_Text;

private:
    uint32_t m_nDeciphered = 0;
};
