#pragma once
// The clipboard's text.
//
// With the desktop back end it is the desktop's clipboard, read and written on the thread that
// runs the desktop (SDL2's clipboard is tied to its event thread); a caller on another thread
// waits for that thread's next look at its queue, at most half a second. Without a desktop the
// process keeps a text of its own, which SetClipboardText sets (tests script the clipboard so).
// Any thread may call.
#include <string>

namespace platform {

// The text (UTF-8) in `out`; false (out emptied) when the clipboard holds no text or cannot be
// read.
bool GetClipboardText(std::string& out);
// Puts the text on the clipboard (null or empty: no text). False when it cannot be written.
bool SetClipboardText(const char* text);

} // namespace platform
