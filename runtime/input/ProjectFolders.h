#pragma once
// Where the project's data is, as the program's folder tells it. Both resolvers answer with the
// length of the path they found (0 when none) and copy it, zero-terminated, into the buffer when
// the buffer is large enough (size includes the terminating zero); a null buffer only asks for
// the length. `programFolder` stands in for the program's folder (tests; the real one when null).

#include <cstdint>

// The value of "ProjectPath" in the section "[Application]" of the plain INI file
// "projectselect.ini" in the program's folder (section and key names compared without regard to
// case, the value trimmed and stripped of one pair of surrounding double quotes).
int32_t ReadProjectSelectPath(char* buffer, int32_t size, const char* programFolder = nullptr);

// The nearest folder that holds a file "settings.xml", walking up from the program's folder
// (the folder itself first).
int32_t FindSettingsFolder(char* buffer, int32_t size, const char* programFolder = nullptr);
