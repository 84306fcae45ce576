#pragma once
// ZMouseDevice: a mouse (type 0). It adds the cursor-visible flag (set by the user interface; the
// application shows the cursor while it is set) and the list of cursor position requests the
// application asks each frame, in order, for where to put the cursor.
#include <cstdint>

#include "platform/window/Window.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/input/ZInputDevice.h"

class IMouseDeviceCursorPositionRequest {
public:
    virtual ~IMouseDeviceCursorPositionRequest() = default;
    // The wanted cursor position in client coordinates; false when this request has none now.
    virtual bool GetCursorPosition(int32_t& x, int32_t& y) = 0;
};

class ZMouseDevice : public ZInputDevice {
public:
    ZMouseDevice(int32_t buttonCount, int32_t axisCount) : ZInputDevice(eInputDevice_Mouse, buttonCount, axisCount) {}

    // The window whose client coordinates the cursor position axes use; nothing here.
    virtual void SetWindowHandle(platform::WindowHandle /*window*/) {}

    bool IsCursorVisible() const { return m_bCursorVisible; }
    void SetCursorVisible(bool visible) { m_bCursorVisible = visible; }

    // Appends the request unless it is listed already (null is ignored).
    void AddCursorPositionRequest(IMouseDeviceCursorPositionRequest* request);
    // Removes the first entry equal to it; nothing when it is not listed.
    void RemoveCursorPositionRequest(IMouseDeviceCursorPositionRequest* request);
    const TArray<IMouseDeviceCursorPositionRequest*>& GetCursorPositionRequests() const { return m_aRequests; }
    // The first position a request gives, asking them in list order; false when none gives one.
    bool GetRequestedCursorPosition(int32_t& x, int32_t& y) const;

private:
    bool m_bCursorVisible = false;
    TArray<IMouseDeviceCursorPositionRequest*> m_aRequests;
};
