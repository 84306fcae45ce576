#pragma once
// The current application's options, as the core runtime reads them: values by lower-cased
// name. Until the application object exists this small table stands in for its option map: the
// command line and start-up (and tests) fill it with SetApplicationOption, and the scheduling
// code reads it through GetApplicationOptionBool and GetApplicationOptionInt. Thread-safe.
#include <cstdint>

#include "runtime/core/string/ZString.h"

// Stores the value under the lower-cased name, replacing an earlier value.
void SetApplicationOption(const ZString& name, const ZString& value);

// The value stored under the lower-cased name, or the empty string.
ZString GetApplicationOption(const ZString& name);

// Forgets every option.
void ClearApplicationOptions();

// The option's text in lower case: "1", "true" or "yes" give true, "0", "false" or "no" false;
// anything else, an absent option included, gives the default.
bool GetApplicationOptionBool(const ZString& name, bool defaultValue);

// A non-empty text gives its decimal value (leading digits after an optional sign; 0 when there
// are none); an empty or absent one gives the default.
int32_t GetApplicationOptionInt(const ZString& name, int32_t defaultValue);
