#pragma once
// The conditional text lines that level designers place: ZConditionalTextLineEntity offers its text
// while its condition is true; ZConditionalTextLineListEntity offers the first text any of its lines
// offers.
//
// The text of a conditional line is resolved when it starts and whenever m_sText or
// m_rTextLineResource changes: the localized text of an installed text line (empty when its list is
// not installed or lacks the id); else "* " and m_sText, so a text that was never localized shows
// with a leading asterisk; else the text stays. A line without a condition is never available.
#include "runtime/core/containers/TArray.h"
#include "runtime/entity/IBoolCondition.h"
#include "runtime/entity/ZEntityImpl.h"
#include "runtime/localization/IConditionalTextLine.h"
#include "runtime/localization/LocalizedText.h"

class ZConditionalTextLineEntity : public ZEntityImpl, public IConditionalTextLine {
public:
    explicit ZConditionalTextLineEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZConditionalTextLineEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    void Start() override;
    bool GetText(ZString* out) override;
    // Resolves the text again (the change handler of m_sText and m_rTextLineResource).
    void Refresh();
    const ZString& GetResolvedText() const { return m_sResolvedText; }

    static TypeID StaticTypeID() { return TypeOf<ZConditionalTextLineEntity>(); }

    TEntityRef<IBoolCondition> m_rEnableCondition;
    ZString m_sText;
    TResourcePtr<STextLine> m_rTextLineResource;
    ZString m_sResolvedText;
};

class ZConditionalTextLineListEntity : public ZEntityImpl, public IConditionalTextLine {
public:
    explicit ZConditionalTextLineListEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZConditionalTextLineListEntity>(), this); }
    void* QueryInterface(TypeID type) override;
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return -1; }

    // The first true answer of the lines, in order.
    bool GetText(ZString* out) override;

    static TypeID StaticTypeID() { return TypeOf<ZConditionalTextLineListEntity>(); }

    TArray<TEntityRef<IConditionalTextLine>> m_aConditionalTextLines;
};
