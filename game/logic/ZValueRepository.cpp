#include "game/logic/ZValueRepository.h"

#include <cstring>

#include "game/logic/LogicClassBuilder.h"
#include "game/logic/ZValueFloat.h"
#include "runtime/core/reflection/ZDynamicObject.h"
#include "runtime/repository/ZRepositoryManager.h"

const ZDynamicObject* FindRepositoryMember(const ZRepositoryID& id, const ZString& path) {
    const ZRepositoryManager* manager = GetRepositoryManager();
    const ZDynamicObject* record = manager != nullptr ? manager->GetEntry(id) : nullptr;
    return record != nullptr ? record->GetByPath(path) : nullptr;
}

bool RepositoryMemberToBool(const ZDynamicObject& member, bool& out) {
    const ZVariant& value = member.GetValue();
    if (!IsTypeCompatible(value.m_pTypeID, TypeOf<bool>())) return false;
    out = *static_cast<const bool*>(value.m_pData);
    return true;
}

bool RepositoryMemberToInt(const ZDynamicObject& member, int32_t& out) {
    const ZVariant& value = member.GetValue();
    if (UnqualifiedType(value.m_pTypeID) == TypeOf<double>()) {
        const double number = *static_cast<const double*>(value.m_pData);
        // Truncated toward zero and held to the int32 range; not-a-number is no int.
        if (number != number) return false;
        if (number >= 2147483647.0) {
            out = 2147483647;
        } else if (number <= -2147483648.0) {
            out = -2147483647 - 1;
        } else {
            out = int32_t(number);
        }
        return true;
    }
    if (!IsTypeCompatible(value.m_pTypeID, TypeOf<int32_t>())) return false;
    std::memcpy(&out, value.m_pData, sizeof out);
    return true;
}

bool RepositoryMemberToFloat(const ZDynamicObject& member, float& out) {
    const ZVariant& value = member.GetValue();
    if (UnqualifiedType(value.m_pTypeID) == TypeOf<double>()) {
        const double number = *static_cast<const double*>(value.m_pData);
        // Held to the float32 range: a double beyond it has no float32 value.
        if (number > 3.4028234663852886e38) {
            out = 3.4028235e38f;
        } else if (number < -3.4028234663852886e38) {
            out = -3.4028235e38f;
        } else {
            out = float(number);
        }
        return true;
    }
    if (!IsTypeCompatible(value.m_pTypeID, TypeOf<float>())) return false;
    std::memcpy(&out, value.m_pData, sizeof out);
    return true;
}

bool RepositoryMemberToGuid(const ZDynamicObject& member, ZGuid& out) {
    const ZVariant& value = member.GetValue();
    const TypeID type = UnqualifiedType(value.m_pTypeID);
    if (type == TypeOf<ZGuid>() || type == TypeOf<ZRepositoryID>()) {
        std::memcpy(static_cast<void*>(&out), value.m_pData, sizeof out);
        return true;
    }
    ZString text;
    if (ZVariantRef(value).TryGetString(text)) return ZGuid::FromString(text, out);
    return false;
}

// ---- ZValueBool_Repository --------------------------------------------------------------------------

bool ZValueBool_Repository::GetValue() {
    const ZDynamicObject* member = FindRepositoryMember(m_sRepositoryID, m_sPath);
    if (member == nullptr) return m_bLastValue;
    bool value = false;
    return RepositoryMemberToBool(*member, value) && value;
}

void ZValueBool_Repository::OnSetRepositoryIDPin(const ZRepositoryID& id) {
    m_sRepositoryID = id;
    m_bLastValue = GetValue();
    SignalValuePin(*this, logic_pins::kOnValue, &m_bLastValue);
}

// ---- ZValueInt_Repository ---------------------------------------------------------------------------

int32_t ZValueInt_Repository::GetValue() {
    const ZDynamicObject* member = FindRepositoryMember(m_sRepositoryID, m_sPath);
    if (member == nullptr) return m_nCached;
    int32_t value = kNoValue;
    if (!RepositoryMemberToInt(*member, value)) value = kNoValue;
    if (value != m_nCached) {
        m_nCached = value;
        const TEntityRef<IValueIntGet> self = MakeEntityRef<IValueIntGet>(GetEntityRef(), this);
        m_ValueChanged.Invoke(&self, uint32_t(m_nCached));
    }
    return m_nCached;
}

void ZValueInt_Repository::OnSetRepositoryIDPin(const ZRepositoryID& id) {
    m_sRepositoryID = id;
    GetValue();
    SignalValuePin(*this, logic_pins::kOnValue, &m_nCached);
}

// ---- ZValueFloat_Repository -------------------------------------------------------------------------

float ZValueFloat_Repository::GetValue() {
    const ZDynamicObject* member = FindRepositoryMember(m_sRepositoryID, m_sPath);
    if (member == nullptr) return m_fCached;
    float value = kNoValue;
    if (!RepositoryMemberToFloat(*member, value)) value = kNoValue;
    if (FloatsDiffer(value, m_fCached)) m_fCached = value;
    return m_fCached;
}

void ZValueFloat_Repository::OnSetRepositoryIDPin(const ZRepositoryID& id) {
    m_sRepositoryID = id;
    GetValue();
    SignalValuePin(*this, logic_pins::kOnValue, &m_fCached);
}

// ---- ZValueGuid_Repository --------------------------------------------------------------------------

ZGuid ZValueGuid_Repository::GetValue() {
    const ZDynamicObject* member = FindRepositoryMember(m_sRepositoryID, m_sPath);
    if (member == nullptr) return m_Cached;
    ZGuid value;
    if (!RepositoryMemberToGuid(*member, value)) value = ZGuid();
    if (!(value == m_Cached)) {
        m_Cached = value;
        const TEntityRef<IValueGuidGet> self = MakeEntityRef<IValueGuidGet>(GetEntityRef(), this);
        m_ValueChanged.Invoke(&self);
    }
    return m_Cached;
}

void ZValueGuid_Repository::OnSetRepositoryIDPin(const ZRepositoryID& id) {
    m_sRepositoryID = id;
    GetValue();
}

void ZValueGuid_Repository::OnGetValuePin() {
    const ZGuid value = GetValue();
    SignalValuePin(*this, logic_pins::kOnValue, &value);
}

// ---- descriptions ---------------------------------------------------------------------------------

namespace {

constinit STypeNameBuffer s_BoolName("ZValueBool_Repository");
constinit STypeNameBuffer s_IntName("ZValueInt_Repository");
constinit STypeNameBuffer s_FloatName("ZValueFloat_Repository");
constinit STypeNameBuffer s_GuidName("ZValueGuid_Repository");

template <typename C>
TLogicClass<C> DescribeRepositoryValue(STypeNameBuffer& name) {
    TLogicClass<C> d(name);
    d.template Property<&C::m_sRepositoryID>("m_sRepositoryID", 1)
        .template Property<&C::m_sPath>("m_sPath", 1)
        .Pin(logic_pins::kSetRepositoryID, MakePinHandler(&C::OnSetRepositoryIDPin));
    return d;
}

} // namespace

void DescribeRepositoryValueTypes(TArray<ZTypeInfo*>& out) {
    out.PushBack(DescribeRepositoryValue<ZValueBool_Repository>(s_BoolName).Implements<IBoolCondition>().Done());
    out.PushBack(DescribeRepositoryValue<ZValueInt_Repository>(s_IntName).Implements<IValueIntGet>().Done());
    out.PushBack(DescribeRepositoryValue<ZValueFloat_Repository>(s_FloatName).Implements<IValueFloat>().Done());
    out.PushBack(DescribeRepositoryValue<ZValueGuid_Repository>(s_GuidName)
                     .Implements<IValueGuidGet>()
                     .Pin(logic_pins::kGetValue, MakePinHandler(&ZValueGuid_Repository::OnGetValuePin))
                     .Done());
}
