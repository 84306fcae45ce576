#pragma once
// ZSetConfigVarEntity: writes a configuration variable from its input pins.
//
// m_identifier names the variable; it is resolved (looked up by the hash of its name, letter case
// folded) at PostInit and whenever m_identifier is written with notification; an empty or unknown
// name resolves to nothing and the pins then do nothing. Pins, by id:
//   0x5D0A514F int32     an integer variable takes the value
//   0x39F08155 float32   a float variable takes the value
//   0x052A25C6 ZString   a string variable takes the characters when they fit its 256-byte buffer
//                        with the terminating zero, else its text becomes empty
// A pin whose argument is missing or of another type, or whose variable is of another kind,
// changes nothing. The value is written directly: no console command runs.
#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/string/ZString.h"
#include "runtime/entity/ZEntityImpl.h"

class ZSetConfigVarEntity : public ZEntityImpl {
public:
    static constexpr uint32_t kIntegerPin = 0x5D0A514Fu;
    static constexpr uint32_t kFloatPin = 0x39F08155u;
    static constexpr uint32_t kStringPin = 0x052A25C6u;

    explicit ZSetConfigVarEntity(const SEntityConstructionArgs& args) : ZEntityImpl(args) {}

    ZVariantRef GetTypedSelf() override { return ZVariantRef(TypeOf<ZSetConfigVarEntity>(), this); }
    void* QueryInterface(TypeID type) override;

    // Resolves the variable; nothing else.
    void PostInit() override;

    // Looks the variable up by m_identifier (null for an empty or unknown name).
    void ResolveVariable();
    ZConfigCommand* GetVariable() const { return m_pVariable; }

    void OnIntegerPin(int32_t value);
    void OnFloatPin(float value);
    void OnStringPin(const ZString& value);

    static TypeID StaticTypeID() { return TypeOf<ZSetConfigVarEntity>(); }

    ZString m_identifier;
    ZConfigCommand* m_pVariable = nullptr;
};
