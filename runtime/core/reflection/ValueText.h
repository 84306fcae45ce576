#pragma once
// Text forms of values: the parse and format functions of the core types (ZTypeInfo.h), the
// enumeration text form shared by every enumeration type, and the text form of type identities.
// The exact texts matter: configuration files, console commands and UI bindings read and write
// them. All output goes through FormatToBuffer; floating-point text is read with sscanf.
//
// Format specifications (the text after the comma of a formatting placeholder) are never pasted
// into a printf format. A specification is read as
//     [flags "-+ #0"] [width digits] ["." precision digits] [conversion letter]
// and the printf format is rebuilt from those parts, with the length modifier the value needs
// placed before the conversion. The conversion must suit the value: d i u o x X for integers,
// f F e E g G a A for floating point, s for texts; without one the type's own letter is used.
// Width and precision are capped at kMaxFormatWidth. A specification that doesn't have this
// form (or asks for a conversion that doesn't suit the value) is ignored: the value is printed
// as with an empty specification.
#include <cstddef>
#include <cstdint>

#include "runtime/core/reflection/ZTypeInfo.h"

inline constexpr int32_t kMaxFormatWidth = 256;

// Which conversions a value accepts.
enum EFormatValueKind : uint8_t {
    FORMATVALUE_INTEGER,
    FORMATVALUE_FLOAT,
    FORMATVALUE_STRING,
};

// Builds the printf format of a specification into out (at least 32 bytes): "%", the flags,
// width and precision of the format specification, lengthModifier ("" or "ll") and the conversion
// letter (the format specification's, or defaultConversion when it has none). False, with out holding
// "%" lengthModifier defaultConversion, when the format specification is not acceptable for kind.
bool BuildFormatFromSpec(char* out, size_t size, const ZString& specification, EFormatValueKind kind,
                         char defaultConversion, const char* lengthModifier = "");

// True when the whole text (length characters; a leading '+' allowed; "0x"/"0X" and at least one
// digit for hexadecimal) is an unsigned number not above maximum. The value is written to out
// as it is built.
bool ParseUnsignedNumber(const char* text, uint32_t length, uint64_t* out, uint64_t maximum);
// Signed form: a leading '-' reads the rest with maximum 2^(bits-1) and negates it; otherwise
// the maximum is 2^(bits-1) - 1. bits is 8, 16, 32 or 64.
bool ParseSignedNumber(const char* text, uint32_t length, int64_t* out, uint32_t bits);

// The specification applied to an integer (passed as 32 bits, letter d) or to a floating-point
// value (passed as float64, letter f).
int32_t FormatIntegerWithSpec(char* buffer, size_t size, int32_t value, const ZString& specification);
int32_t FormatFloatWithSpec(char* buffer, size_t size, double value, const ZString& specification);

// The text functions of every enumeration type: entries found by exact name first, then without
// regard to case; a value without entry prints as "<full type name>(<number>)".
bool ParseEnumValue(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatEnumValue(const void* value, const ZTypeInfo* type, char* buffer, size_t size,
                        const ZString& specification);

// The text functions of TypeID: the registered name (found with ZTypeRegistry::FindType); an
// identity without description prints "<unregistered type : %p>".
bool ParseTypeID(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatTypeID(const void* value, const ZTypeInfo* type, char* buffer, size_t size,
                     const ZString& specification);

// The text functions of the core types, by name; CoreTypes.cpp puts them in the descriptions.
namespace value_text {

bool ParseVoid(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatVoid(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
bool ParseChar(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatChar(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
bool ParseBool(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatBool(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

bool ParseInt8(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseInt16(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseInt32(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseInt64(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseUInt8(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseUInt16(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseUInt32(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseUInt64(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatInt8(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatInt16(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatInt32(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatInt64(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatUInt8(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatUInt16(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatUInt32(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatUInt64(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

bool ParseFloat32(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseFloat64(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatFloat32(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatFloat64(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

bool ParseZString(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatZString(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
bool ParseVariant(void* value, const ZTypeInfo* type, const ZString& text); // always false
int32_t FormatVariant(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

// float1: one float in all four lanes; float4: four lanes.
bool ParseFloat1(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatFloat1(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
bool ParseFloat4(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatFloat4(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

bool ParseVector2(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseVector3(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseVector4(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatVector2(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatVector3(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatVector4(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

// SMatrix and SMatrix44 (16 floats), SMatrix33 (9), SMatrix43 (12): "identity" only.
bool ParseMatrix44(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseMatrix33(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseMatrix43(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatMatrix44(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatMatrix33(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatMatrix43(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

// ZGuid: zeroed, then ZGuid::FromString (exactly 32 hexadecimal digits, other characters skipped).
bool ParseGuid(void* value, const ZTypeInfo* type, const ZString& text);

bool ParseResourceID(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatResourceID(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatFilePath(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

bool ParseColorRGB(void* value, const ZTypeInfo* type, const ZString& text);
bool ParseColorRGBA(void* value, const ZTypeInfo* type, const ZString& text);
int32_t FormatColorRGB(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);
int32_t FormatColorRGBA(const void* value, const ZTypeInfo* type, char* buffer, size_t size, const ZString& spec);

} // namespace value_text
