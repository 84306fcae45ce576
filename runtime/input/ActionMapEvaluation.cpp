// Evaluation of action-map nodes: suppression, the digital value with its timing windows, and
// the analog value. Called many times a frame: allocates nothing and follows at most the node's
// subtree and its ancestors.
#include <algorithm>
#include <cmath>

#include "runtime/input/ActionMapLanguage.h"
#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/SInputFrameClock.h"
#include "runtime/input/ZActionMapTree.h"
#include "runtime/input/ZInputActionManager.h"
#include "runtime/input/ZInputDevice.h"

namespace {

// The action manager's switches, or those of a new manager when there is none.
struct SSwitches {
    bool m_bInputEnabled = true;
    bool m_bDebugKeys = false;
    bool m_bFastRepeat = false;
    int64_t m_tResetTime = 0;
};

SSwitches ReadSwitches() {
    SSwitches switches;
    if (const ZInputActionManager* manager = GetInputActionManager()) {
        switches.m_bInputEnabled = manager->m_bInputEnabled;
        switches.m_bDebugKeys = manager->m_bDebugKeys;
        switches.m_bFastRepeat = manager->m_bFastRepeat;
        switches.m_tResetTime = manager->m_tResetTime;
    }
    return switches;
}

bool IsSuppressed(const ZActionMapTree* node, const SSwitches& switches) {
    if (!switches.m_bInputEnabled) return true;
    bool debugDevice = false;
    for (const ZActionMapTree* walk = node; walk != nullptr; walk = walk->m_pParent) {
        if ((walk->m_nFlags & eActionFlag_Blocked) != 0) return true;
        if ((walk->m_nFlags & eActionFlag_DebugAlways) != 0) return false;
        if ((walk->m_nFlags & eActionFlag_DebugKeys) != 0) return !switches.m_bDebugKeys;
        if ((walk->m_nFlags & eActionFlag_DebugDevice) != 0) debugDevice = true;
    }
    if (debugDevice) return switches.m_bDebugKeys;
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (devices != nullptr && devices->IsDeviceBlocked(node->m_nDevice)) return true;
    return switches.m_bDebugKeys;
}

// The device of a button or axis node when both indexes are within the device's counts.
ZInputDevice* BoundDevice(const ZActionMapTree* node, bool axis) {
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (devices == nullptr || node->m_nButton < 0) return nullptr;
    ZInputDevice* device = devices->GetDevice(node->m_nDevice);
    if (device == nullptr) return nullptr;
    const bool inRange = axis ? node->m_nButton < device->GetAxisCount() : node->m_nButton < device->GetButtonCount();
    return inRange ? device : nullptr;
}

bool EvaluateButton(ZActionMapTree* node, ZInputDevice& device, const SSwitches& switches, int64_t now) {
    const int32_t button = node->m_nButton;
    const bool down = device.IsButtonDown(button) != 0;
    const int64_t tLast = device.GetButtonTime(button, 0);
    const int64_t tPrev = device.GetButtonTime(button, 1);
    const int64_t stamp = node->m_tStamp;
    const int64_t t0 = std::max({stamp, switches.m_tResetTime, now - kActionWindowTicks});
    switch (node->m_nType) {
    case eActionNode_Hold:
    case eActionNode_Press: return down;
    case eActionNode_DownEdge: return down && tLast > t0;
    case eActionNode_Release: return !down && tLast > t0;
    case eActionNode_Tap: return !down && tLast > t0 && tPrev > t0;
    case eActionNode_FastTap: return !down && tLast - tPrev < kActionWindowTicks && tLast > t0 && stamp < tLast;
    case eActionNode_Repeat: {
        if (!down) return false;
        const int64_t interval = switches.m_bFastRepeat ? kFastRepeatIntervalTicks : kRepeatIntervalTicks;
        if (stamp > 0 && stamp < now - interval && tLast <= stamp) return true;
        return tLast > t0;
    }
    case eActionNode_HoldDown: {
        const int64_t h = std::max(stamp, now + kHoldDownMarginTicks - SInputFrameClock::SecondsToTicks(node->m_fTimeParam));
        if (down) return tLast < h;
        const int64_t d = int64_t(double(node->m_fTimeParam * float(SInputFrameClock::kTicksPerSecond)) + kHoldDownMarginExact);
        return tLast - tPrev >= d && tLast > h && tPrev < h && tPrev > stamp;
    }
    case eActionNode_FireOnceHoldDown: {
        const int64_t q = SInputFrameClock::SecondsToTicks(node->m_fTimeParam / GetInputFrameClock().GetActiveTimeScale());
        const int64_t f = std::max(stamp, now - q);
        if (down) return tLast < f && stamp < tLast;
        return tLast - tPrev >= q && tLast > f && tPrev < f && tPrev > stamp && stamp < tLast;
    }
    default: return false;  // clickhold
    }
}

} // namespace

bool IsActionNodeSuppressed(const ZActionMapTree* node) { return IsSuppressed(node, ReadSwitches()); }

bool EvaluateActionNode(ZActionMapTree* node) {
    if (node == nullptr) return false;
    const SSwitches switches = ReadSwitches();
    if (IsSuppressed(node, switches)) return false;
    const int64_t now = GetInputFrameClock().m_tNow;
    bool r = false;
    if (node->IsButtonNode()) {
        ZInputDevice* device = BoundDevice(node, false);
        // Unbound buttons end here: neither negated nor stamped.
        if (device == nullptr) return false;
        r = EvaluateButton(node, *device, switches, now);
    } else {
        switch (node->m_nType) {
        case eActionNode_Get: r = EvaluateActionNode(node->m_pReference); break;
        case eActionNode_Constant: r = node->m_fValue != 0.0f && !std::isnan(node->m_fValue); break;
        case eActionNode_And:
            for (ZActionMapTree* child = node->m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
                r = EvaluateActionNode(child);
                if (!r) break;
            }
            break;
        case eActionNode_Or:
            for (ZActionMapTree* child = node->m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
                r = EvaluateActionNode(child);
                if (r) break;
            }
            break;
        case eActionNode_Greater:
        case eActionNode_Less: {
            ZActionMapTree* second = node->GetSecondChild();
            if (second == nullptr) break;
            const float a = EvaluateActionNodeAnalog(node->m_pFirstChild);
            const float b = EvaluateActionNodeAnalog(second);
            r = node->m_nType == eActionNode_Greater ? a > b : a < b;
            break;
        }
        case eActionNode_Sequence: {
            ZActionMapTree* first = node->m_pFirstChild;
            if (first == nullptr) break;
            for (ZActionMapTree* child = first; child != nullptr; child = child->m_pNextSibling) EvaluateActionNode(child);
            bool ok = true;
            int32_t n = 1;
            for (ZActionMapTree* a = first; a->m_pNextSibling != nullptr; a = a->m_pNextSibling) {
                if (a->m_tStamp < a->m_pNextSibling->m_tStamp) {
                    ++n;
                } else {
                    ok = false;
                    break;
                }
            }
            const int64_t window = int64_t(double(n) * kActionWindowTicksExact);
            r = ok && first->m_tStamp > std::max(node->m_tStamp, now - window);
            break;
        }
        default: r = false; break;  // maps, clickhold, axes and arithmetic
        }
    }
    if ((node->m_nFlags & eActionFlag_Negate) != 0) r = !r;
    if (r) {
        node->m_tStamp = now;
        node->m_nLastFiredDevice = node->m_nDevice;
    }
    return r;
}

float EvaluateActionNodeAnalog(ZActionMapTree* node) {
    if (node == nullptr || IsActionNodeSuppressed(node)) return 0.0f;
    float value;
    switch (node->m_nType) {
    case eActionNode_Get: value = EvaluateActionNodeAnalog(node->m_pReference); break;
    case eActionNode_Constant: value = node->m_fValue; break;
    case eActionNode_Analog:
    case eActionNode_AnalogRaw:
    case eActionNode_Relative: {
        const ZInputDevice* device = BoundDevice(node, true);
        if (device == nullptr) {
            value = 0.0f;
        } else if (node->m_nType == eActionNode_Analog) {
            value = device->GetAxisValue(node->m_nButton);
        } else if (node->m_nType == eActionNode_AnalogRaw) {
            value = device->GetAxisRawValue(node->m_nButton);
        } else {
            value = device->GetAxisDelta(node->m_nButton);
        }
        break;
    }
    case eActionNode_Add:
    case eActionNode_Subtract:
    case eActionNode_Multiply: {
        ZActionMapTree* first = node->m_pFirstChild;
        ZActionMapTree* second = node->GetSecondChild();
        if (second == nullptr) {
            value = 0.0f;
        } else if (node->m_nType == eActionNode_Subtract) {
            const float a = EvaluateActionNodeAnalog(first);
            value = a - EvaluateActionNodeAnalog(second);
        } else {
            const float b = EvaluateActionNodeAnalog(second);
            const float a = EvaluateActionNodeAnalog(first);
            value = node->m_nType == eActionNode_Add ? a + b : a * b;
        }
        break;
    }
    default: return EvaluateActionNode(node) ? 1.0f : 0.0f;
    }
    return (node->m_nFlags & eActionFlag_Negate) != 0 ? -value : value;
}
