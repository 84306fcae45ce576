#pragma once
// Formatting of text with numbered placeholders: ZString::Format, FormatArgs, AssignFormat,
// FormatGeneral and FormatPlaceholder (declared in ZString.h).
//
// Pattern syntax:
//   "{{" gives "{", "}}" gives "}", a single "}" gives "}".
//   "{" with a "}" somewhere after it opens a placeholder whose text is everything up to the
//   next "}": a decimal index (leading blanks and a sign allowed), optionally followed by a comma
//   and a specification ("{0}", "{1,04}", "{2,.2}", "{3,x}"). A "{" with no "}" after it stands
//   for itself.
//
// Arguments are ZVariantRef values: a type id and the address of a value that the caller keeps
// alive for the call. By type:
//   TStringLiteral     the address is the literal's characters; inserted as they are
//   char* / const char* the address is that of a variable holding the text's address
//   ZString            inserted as it is (with a specification: through its text conversion)
//   other pointers     printed with "%p"
//   other types        their registered text conversion, given the format specification; a type
//                      without one prints its full name, an unregistered one
//                      "<unregistered type>"
//
// Specifications reach C format strings only through the checked builder of the text
// conversions (BuildFormatFromSpec, runtime/core/reflection/ValueText.h): one that does not suit
// the argument's type is dropped and the value printed as without it.
//
// Arguments of FormatArgs and AssignFormat may be ZVariantRef values or plain values, which are
// referred to (ZVariantRef's implicit constructors): ZString::FormatArgs("{0} of {1}"_zs, n, total).
//
// The implementation lives with the type registry (runtime/core/reflection/ZStringFormat.cpp),
// whose type descriptions it formats through; programs that format link runtime_core_reflection.
#include <cstdint>
#include <type_traits>

#include "runtime/core/reflection/ZVariantRef.h"
#include "runtime/core/string/ZString.h"

// The fixed limits of the fast route; a pattern beyond them is formatted by FormatGeneral.
inline constexpr uint32_t kFormatMaxPieces = 128;
inline constexpr uint32_t kFormatMaxRuns = 64;
inline constexpr uint32_t kFormatMaxRunLength = 32767;
inline constexpr uint32_t kFormatScratchSize = 1024;

namespace zstringformat_detail {
// Formats with the non-empty references among arguments[0..count), numbered in order. With none
// left: the pattern itself when copyPatternWhenEmpty, else Format with no arguments.
ZString FormatCollected(const ZString& pattern, const ZVariantRef* arguments, uint32_t count,
                        bool copyPatternWhenEmpty);
void AssignCollected(ZString& target, const ZString& pattern, const ZVariantRef* arguments, uint32_t count);

template <typename... Arguments>
constexpr void CheckArguments() {
    static_assert(sizeof...(Arguments) <= 8, "at most eight formatting arguments");
    static_assert((std::is_convertible_v<const Arguments&, ZVariantRef> && ...),
                  "formatting arguments are values or ZVariantRef references");
}
} // namespace zstringformat_detail

template <typename... Arguments>
ZString ZString::FormatArgs(const ZString& pattern, const Arguments&... arguments) {
    zstringformat_detail::CheckArguments<Arguments...>();
    const ZVariantRef references[sizeof...(Arguments) + 1] = {ZVariantRef(arguments)..., ZVariantRef()};
    return zstringformat_detail::FormatCollected(pattern, references, sizeof...(Arguments), true);
}

template <typename... Arguments>
void ZString::AssignFormat(ZString& target, const ZString& pattern, const Arguments&... arguments) {
    zstringformat_detail::CheckArguments<Arguments...>();
    const ZVariantRef references[sizeof...(Arguments) + 1] = {ZVariantRef(arguments)..., ZVariantRef()};
    zstringformat_detail::AssignCollected(target, pattern, references, sizeof...(Arguments));
}
