#pragma once
// The interface of a module: a named library of components that the module manager keeps in its
// table (ZModuleManager.h). After the five operations of IComponentInterface come, in slot order:
// name, initialise, shut down, the two optional hooks, the settings, the module lock and the
// component factory.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"
#include "runtime/core/string/ZString.h"

// The construction arguments of a component as callers usually pass them: a count and that many
// typed values (a ZString path for a file stream, a begin/end pair for a memory stream ...). The
// module manager and the modules hand the address of such a record on unchanged, as an untyped
// creation argument; a component kind may define a record of its own instead.
struct SComponentArguments {
    int32_t m_nCount;
    const ZVariantRef* m_pValues;

    // Argument i, or null when the list is shorter or the argument is empty (void, or no value).
    const ZVariantRef* Get(int32_t i) const {
        if (m_pValues == nullptr || i < 0 || i >= m_nCount) return nullptr;
        const ZVariantRef* value = &m_pValues[i];
        return value->IsEmpty() || value->GetData() == nullptr ? nullptr : value;
    }
    // The record an untyped creation argument points at; an empty record for a null argument.
    static const SComponentArguments& Of(const void* argument) {
        static constexpr SComponentArguments kNone{0, nullptr};
        return argument != nullptr ? *static_cast<const SComponentArguments*>(argument) : kNone;
    }
};

class IModule : public IComponentInterface {
public:
    // The module's name, as registered ("System.IO", "Runtime.Core" ...).
    virtual ZString GetName() = 0;
    // Sets the module up and registers its components; false when it could not.
    virtual bool Initialize() = 0;
    virtual void Shutdown() = 0;
    // Called once every module is initialised, and when the engine begins to stop.
    virtual void OnStart() = 0;
    virtual void OnStop() = 0;
    // The setting's value, or the empty string (names are case-sensitive).
    virtual ZString GetSetting(const ZString& name) = 0;
    // True exactly when the lower-cased setting is "1" or "true".
    virtual bool GetSettingBool(const ZString& name) = 0;
    // Stores the value under the name and returns the stored value.
    virtual ZString SetSetting(const ZString& name, const ZString& value) = 0;
    // The module's own lock: held while the module is registered and, once the engine runs,
    // initialised; WaitUnlocked returns once no one holds it.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void WaitUnlocked() = 0;
    // A new component of the named kind made from the creation argument, or null. The caller owns
    // it and releases it with Release.
    virtual IComponentInterface* GetComponent(const ZString& name, void* argument) = 0;
    // Registers the module's components; each module's own.
    virtual void RegisterComponents() = 0;

    // The class's type identity (TypeOf).
    static TypeID StaticTypeID() { return TypeOf<IModule>(); }
};
