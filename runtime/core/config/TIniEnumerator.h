#pragma once
// TIniEnumerator<T>: a walk over the elements of one of the INI file's containers, handed out by
// IIniFile and IIniFileSection. It is the engine's general enumerator (TEnumerator).
//
//   for (TIniEnumerator<ZString> e = ini->GetConsoleCommands(); !e.IsDone(); e.Next()) Run(e.Current());
//   for (const ZString& command : ini->GetConsoleCommands()) Run(command);
//
// The positions stay valid only while the container is not changed.
#include "runtime/core/containers/TEnumerator.h"

template <typename T>
using TIniEnumerator = TEnumerator<T>;
