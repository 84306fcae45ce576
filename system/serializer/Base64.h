#pragma once
// Conversion between bytes and standard Base64 text (alphabet A-Z, a-z, 0-9, '+', '/', with '='
// padding, no line breaks when encoding). Both helpers report failure only as an empty result, so
// a caller cannot tell an empty input from a rejected one.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/string/ZString.h"

// The Base64 text of the bytes (interned); the empty string for no bytes, on an encoder failure
// or when the text would be longer than a ZString can hold.
ZString BytesToBase64String(const TArray<uint8_t>& bytes);

// The bytes of a Base64 text. Line feeds and carriage-return-line-feed pairs are skipped. The
// empty array for an empty text and for a text the decoder rejects: a character outside the
// alphabet, a byte above 127, more than two '=' or an alphabet character after an '='.
TArray<uint8_t> Base64StringToBytes(const ZString& text);
