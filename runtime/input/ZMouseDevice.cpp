#include "runtime/input/ZMouseDevice.h"

void ZMouseDevice::AddCursorPositionRequest(IMouseDeviceCursorPositionRequest* request) {
    if (request != nullptr && !m_aRequests.Contains(request)) m_aRequests.PushBack(request);
}

void ZMouseDevice::RemoveCursorPositionRequest(IMouseDeviceCursorPositionRequest* request) {
    m_aRequests.Remove(request);
}

bool ZMouseDevice::GetRequestedCursorPosition(int32_t& x, int32_t& y) const {
    for (uint32_t i = 0; i < m_aRequests.Size(); ++i) {
        if (m_aRequests[i]->GetCursorPosition(x, y)) return true;
    }
    return false;
}
