#pragma once
// Blocking message boxes with a single OK button.
//
// A box goes, in this order of preference, to the capture function a test has installed; to a
// desktop message box when a display exists ($DISPLAY or $WAYLAND_DISPLAY is set); else, or when
// the desktop box cannot be shown, to the standard error stream as "<caption>: <text>". Texts are
// UTF-8.
namespace platform {

enum class EMessageBoxIcon {
    Error,
    Warning,
    Information,
};

// Where a message box goes.
enum class EMessageBoxBackEnd {
    Capture,  // a capture function is installed
    Desktop,  // a desktop message box
    Console,  // the standard error stream
};

// Shows the box and returns when the user has closed it. Null texts count as empty. Which back end
// showed it is returned (Console when the desktop box failed).
EMessageBoxBackEnd ShowMessageBox(const char* caption, const char* text, EMessageBoxIcon icon);

// The back end ShowMessageBox would try first.
EMessageBoxBackEnd GetMessageBoxBackEnd();

// True when the environment names a display a desktop box can appear on.
bool HasDisplay();

using MessageBoxCaptureFunction = void (*)(const char* caption, const char* text, EMessageBoxIcon icon,
                                           void* context);

// Installs a capture function (null removes it); the previous one comes back through the out
// arguments. Thread-safe.
void SetMessageBoxCapture(MessageBoxCaptureFunction function, void* context,
                          MessageBoxCaptureFunction* previous = nullptr, void** previousContext = nullptr);

} // namespace platform
