#include "runtime/localization/ZTextListEntity.h"

#include "runtime/localization/EntityClassDescription.h"
#include "runtime/localization/ZLocalizationManager.h"

namespace {

void SignalEnum(ZEntityImpl& entity, uint32_t pin, TypeID type, int32_t value) {
    const ZVariantRef argument(type, &value);
    entity.SignalOutputPin(pin, &argument);
}

} // namespace

// ---- text list ------------------------------------------------------------------------------------

void* ZTextListEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZTextListEntity::OnKey(const ZString& key) {
    const ZTextList* list = m_pTextListResource.GetRawPointer();
    if (list == nullptr) return;
    ZString text;
    TextListFindText(list, HashLocalizationKey(key), text);
    const ZVariantRef argument(text);
    SignalOutputPin(kTextPin, &argument);
}

// ---- compare entities -----------------------------------------------------------------------------

void* ZLocaleCompareEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZLocaleCompareEntity::OnCompare(int32_t locale) {
    SignalOutputPin(locale == int32_t(m_locale) ? kCompareEqualPin : kCompareDifferentPin);
}

void* ZEngineRegionCompareEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZEngineRegionCompareEntity::OnCompare(int32_t region) {
    SignalOutputPin(region == int32_t(m_region) ? kCompareEqualPin : kCompareDifferentPin);
}

// ---- current locale --------------------------------------------------------------------------------

void* ZCurrentLocaleEntity::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

ZCurrentLocaleEntity::~ZCurrentLocaleEntity() { Unsubscribe(); }

void ZCurrentLocaleEntity::Start() {
    ZLocalizationManager* manager = GetLocalizationManager();
    if (manager == nullptr || m_bSubscribed) return;
    manager->GetVoiceLocaleChangedEvent().AddListener(ZDelegate<void()>(this, &ZCurrentLocaleEntity::OnVoiceChanged));
    manager->GetTextLocaleChangedEvent().AddListener(ZDelegate<void()>(this, &ZCurrentLocaleEntity::OnTextChanged));
    manager->GetRegionChangedEvent().AddListener(ZDelegate<void()>(this, &ZCurrentLocaleEntity::OnRegionChanged));
    m_bSubscribed = true;
}

void ZCurrentLocaleEntity::Unsubscribe() {
    ZLocalizationManager* manager = GetLocalizationManager();
    if (manager == nullptr || !m_bSubscribed) return;
    manager->GetVoiceLocaleChangedEvent().RemoveListener(ZDelegate<void()>(this, &ZCurrentLocaleEntity::OnVoiceChanged));
    manager->GetTextLocaleChangedEvent().RemoveListener(ZDelegate<void()>(this, &ZCurrentLocaleEntity::OnTextChanged));
    manager->GetRegionChangedEvent().RemoveListener(ZDelegate<void()>(this, &ZCurrentLocaleEntity::OnRegionChanged));
    m_bSubscribed = false;
}

void ZCurrentLocaleEntity::OnGetVoice() { SignalEnum(*this, kVoiceOutPin, TypeOf<ELocale>(), GetActiveVoiceLocaleIndex()); }
void ZCurrentLocaleEntity::OnGetText() { SignalEnum(*this, kTextOutPin, TypeOf<ELocale>(), GetActiveLocaleIndex()); }
void ZCurrentLocaleEntity::OnGetRegion() {
    ZLocalizationManager* manager = GetLocalizationManager();
    SignalEnum(*this, kRegionOutPin, TypeOf<ERegionId>(), manager != nullptr ? manager->GetRegion() : 0);
}

void ZCurrentLocaleEntity::OnVoiceChanged() { SignalOutputPin(kVoiceChangedPin); }
void ZCurrentLocaleEntity::OnTextChanged() { SignalOutputPin(kTextChangedPin); }
void ZCurrentLocaleEntity::OnRegionChanged() { SignalOutputPin(kRegionChangedPin); }

// ---- sweet ref test --------------------------------------------------------------------------------

void* ZSweetRefTest::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZSweetRefTest::Activate(uint32_t) {
    m_nDeciphered = 0;
    if (const STextLine* line = m_TextLine.GetRawPointer()) {
        ZString text;
        if (!line->GetText(text).IsEmpty()) ++m_nDeciphered;
    }
    if (const ZTextList* list = m_Text.GetRawPointer()) {
        for (const auto& entry : *list) {
            const ZString text = DecipherLocalizedText(entry.m_value);
            (void)text;
            ++m_nDeciphered;
        }
    }
}
