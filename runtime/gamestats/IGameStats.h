#pragma once
// IGameStats: the process-wide store of named, typed game statistics. A statistic is addressed by a
// namespace and a key (names are case-sensitive) and holds an Int32, UInt32, Int64, UInt64, Float32
// or Bool. The forms without a namespace address the empty namespace: the root of the store.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/reflection/ZVariant.h"
#include "runtime/core/string/ZString.h"

class IGameStats : public IComponentInterface {
public:
    // Adds to the statistic when it holds the operation's type (integers wrap at their width); else
    // sets it as the setter of that type does.
    virtual void AddFloat32(const ZString& space, const ZString& key, float value) = 0;
    virtual void AddUInt64(const ZString& space, const ZString& key, uint64_t value) = 0;
    virtual void AddInt64(const ZString& space, const ZString& key, int64_t value) = 0;
    virtual void AddUInt32(const ZString& space, const ZString& key, uint32_t value) = 0;
    virtual void AddInt32(const ZString& space, const ZString& key, int32_t value) = 0;
    virtual void AddFloat32(const ZString& key, float value) = 0;
    virtual void AddUInt64(const ZString& key, uint64_t value) = 0;
    virtual void AddInt64(const ZString& key, int64_t value) = 0;
    virtual void AddUInt32(const ZString& key, uint32_t value) = 0;
    virtual void AddInt32(const ZString& key, int32_t value) = 0;
    // Replaces whatever the key held with a Bool.
    virtual void SetBool(const ZString& space, const ZString& key, bool value) = 0;
    // Sets the statistic when it is absent or holds the setter's type; a value of another type (or
    // an empty one) stays as it is.
    virtual void SetFloat32(const ZString& space, const ZString& key, float value) = 0;
    virtual void SetUInt64(const ZString& space, const ZString& key, uint64_t value) = 0;
    virtual void SetInt64(const ZString& space, const ZString& key, int64_t value) = 0;
    virtual void SetUInt32(const ZString& space, const ZString& key, uint32_t value) = 0;
    virtual void SetInt32(const ZString& space, const ZString& key, int32_t value) = 0;
    virtual void SetBool(const ZString& key, bool value) = 0;
    virtual void SetFloat32(const ZString& key, float value) = 0;
    virtual void SetUInt64(const ZString& key, uint64_t value) = 0;
    virtual void SetInt64(const ZString& key, int64_t value) = 0;
    virtual void SetUInt32(const ZString& key, uint32_t value) = 0;
    virtual void SetInt32(const ZString& key, int32_t value) = 0;
    // A copy of the statistic's value; an absent key is entered with the empty value first.
    virtual ZVariant GetValue(const ZString& space, const ZString& key) = 0;
    // The statistic read as the getter's type: 0 (false) when it is absent, empty or of another type.
    virtual int32_t GetInt32(const ZString& space, const ZString& key) = 0;
    virtual int32_t GetInt32(const ZString& key) = 0;
    virtual uint32_t GetUInt32(const ZString& space, const ZString& key) = 0;
    virtual uint32_t GetUInt32(const ZString& key) = 0;
    virtual int64_t GetInt64(const ZString& space, const ZString& key) = 0;
    virtual int64_t GetInt64(const ZString& key) = 0;
    virtual uint64_t GetUInt64(const ZString& space, const ZString& key) = 0;
    virtual uint64_t GetUInt64(const ZString& key) = 0;
    virtual float GetFloat32(const ZString& space, const ZString& key) = 0;
    virtual float GetFloat32(const ZString& key) = 0;
    virtual bool GetBool(const ZString& space, const ZString& key) = 0;
    virtual bool GetBool(const ZString& key) = 0;
    // The whole store as JSON text.
    virtual ZString ToJson() = 0;

    static TypeID StaticTypeID() { return TypeOf<IGameStats>(); }
};
