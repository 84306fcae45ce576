#pragma once
// The current application's options as the rest of the program reads them: the options of the
// module manager's current application (IApplication::GetOption, names compared in lower case).
// Until the application object exists the current application is the dummy, which has no
// options: every read then gives the default. Tests install an application with options
// (ZScopedTestApplication).
#include <cstdint>

#include "runtime/core/string/ZString.h"

// Sets the current application's option (an empty value removes it).
void SetApplicationOption(const ZString& name, const ZString& value);

// The current application's option, or the empty string.
ZString GetApplicationOption(const ZString& name);

// The option's text in lower case: "1", "true" or "yes" give true, "0", "false" or "no" false;
// anything else, an absent option included, gives the default.
bool GetApplicationOptionBool(const ZString& name, bool defaultValue);

// A non-empty text gives its decimal value (leading digits after an optional sign; 0 when there
// are none); an empty or absent one gives the default.
int32_t GetApplicationOptionInt(const ZString& name, int32_t defaultValue);
