#pragma once
// Values read from members of repository records. A designer names the record by its
// ZRepositoryID and the member by a path of member names (ZDynamicObject::GetByPath); the entity
// reads the member again whenever its value is asked for, so a replaced repository is picked up
// without notice. None of them writes the repository.
//
//   ZValueBool_Repository   a bool member (false for a member of another type); SetRepositoryID
//                           sends OnValue
//   ZValueInt_Repository    an int32 member, or a float64 one truncated toward zero and held to
//                           the int32 range (0x7FFFFFFF for any other type)
//   ZValueFloat_Repository  a float32 member, or a float64 one held to the float32 range (the
//                           largest float for any other type)
//   ZValueGuid_Repository   a guid member, or text that is a guid (the null guid otherwise)
//
// While the repository is not installed, the record is unknown or the path leads nowhere, each
// keeps answering its last value (initially the values above).
#include <cstdint>

#include "game/logic/LogicEntity.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/string/ZString.h"
#include "runtime/testlogic/IValueFloat.h"
#include "runtime/testlogic/IValueGuidGet.h"
#include "runtime/testlogic/IValueInt.h"

class ZDynamicObject;

// The member at the path of the record of the id, or null (no repository, no record, no member).
const ZDynamicObject* FindRepositoryMember(const ZRepositoryID& id, const ZString& path);

// The conversions of a member's value; false when the member's type is not accepted.
bool RepositoryMemberToBool(const ZDynamicObject& member, bool& out);
bool RepositoryMemberToInt(const ZDynamicObject& member, int32_t& out);
bool RepositoryMemberToFloat(const ZDynamicObject& member, float& out);
bool RepositoryMemberToGuid(const ZDynamicObject& member, ZGuid& out);

class ZValueBool_Repository : public ZEntityImpl, public IBoolCondition {
    VANTOR_LOGIC_ENTITY(ZValueBool_Repository)
public:
    explicit ZValueBool_Repository(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    // The member's value when the member exists (false when it is no bool), else the last value.
    bool GetValue() override;
    void ReadValue(bool&) override {}
    void WriteValue(const bool&) override {}

    void OnSetRepositoryIDPin(const ZRepositoryID& id);

    ZRepositoryID m_sRepositoryID;
    ZString m_sPath;

private:
    bool m_bLastValue = false;
};

class ZValueInt_Repository : public ZEntityImpl, public IValueIntGet {
    VANTOR_LOGIC_ENTITY(ZValueInt_Repository)
public:
    static constexpr int32_t kNoValue = 0x7FFFFFFF;

    explicit ZValueInt_Repository(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    int32_t GetValue() override;
    ValueIntChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }

    void OnSetRepositoryIDPin(const ZRepositoryID& id);

    ZRepositoryID m_sRepositoryID;
    ZString m_sPath;

private:
    ValueIntChangedEvent m_ValueChanged;
    int32_t m_nCached = kNoValue;
};

class ZValueFloat_Repository : public ZEntityImpl, public IValueFloat {
    VANTOR_LOGIC_ENTITY(ZValueFloat_Repository)
public:
    static constexpr float kNoValue = 3.4028235e38f;

    explicit ZValueFloat_Repository(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    float GetValue() override;
    void SetValue(float, bool) override {}
    void GetSaveValue(float&) override {}
    void LoadValue(float) override {}

    void OnSetRepositoryIDPin(const ZRepositoryID& id);

    ZRepositoryID m_sRepositoryID;
    ZString m_sPath;

private:
    float m_fCached = kNoValue;
};

class ZValueGuid_Repository : public ZEntityImpl, public IValueGuidGet {
    VANTOR_LOGIC_ENTITY(ZValueGuid_Repository)
public:
    explicit ZValueGuid_Repository(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZGuid GetValue() override;
    ValueGuidChangedEvent& GetValueChangedEvent() override { return m_ValueChanged; }

    void OnSetRepositoryIDPin(const ZRepositoryID& id);
    void OnGetValuePin();

    ZRepositoryID m_sRepositoryID;
    ZString m_sPath;

private:
    ValueGuidChangedEvent m_ValueChanged;
    ZGuid m_Cached;
};

void DescribeRepositoryValueTypes(TArray<ZTypeInfo*>& out);
