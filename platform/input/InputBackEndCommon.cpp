#include "platform/input/InputBackEndCommon.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint8_t kPidVid[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};

constexpr uint32_t kPadTypeStandard = kInputTypeHid | (kInputSubtypeStandard << 8) | kInputTypeGamepad;
constexpr uint32_t kPadTypeJoystick = kInputTypeHid | (kInputSubtypeStandard << 8) | kInputTypeJoystick;

SInputGuid MakeFixedGuid(const char (&tag)[9]) {
    SInputGuid guid;
    guid.m_nData1 = 0x53595354;  // "SYST"
    std::memcpy(guid.m_aData4, tag, 8);
    return guid;
}

void CopyName(char (&out)[kInputNameCapacity], const std::string& name) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name.data(), std::min(name.size(), size_t(kInputNameCapacity - 1)));
}

bool IsDown(const SPadSnapshot& snapshot, EPadControl control) {
    return (snapshot.m_nStandardButtons & (1u << control)) != 0;
}

// A trigger of 0 .. 32767 as a byte.
uint8_t TriggerByte(int16_t value) {
    if (value <= 0) return 0;
    return uint8_t((int32_t(value) * 255 + 16383) / 32767);
}

// A stick value growing downwards as a value growing upwards.
int16_t Upwards(int16_t value) { return value == -32768 ? int16_t(32767) : int16_t(-value); }

// -32768 .. 32767 as 0 .. 255.
uint8_t StickByte(int16_t value) { return uint8_t((int32_t(value) + 32768) >> 8); }

uint32_t HatToPov(uint8_t hat) {
    switch (hat) {
    case kPadHatUp: return 0;
    case kPadHatUp | kPadHatRight: return 4500;
    case kPadHatRight: return 9000;
    case kPadHatDown | kPadHatRight: return 13500;
    case kPadHatDown: return 18000;
    case kPadHatDown | kPadHatLeft: return 22500;
    case kPadHatLeft: return 27000;
    case kPadHatUp | kPadHatLeft: return 31500;
    default: return 0xFFFFFFFFu;
    }
}

} // namespace

// ---- identifiers ---------------------------------------------------------------------------------

SInputGuid MakeInputProductGuid(uint16_t vendorId, uint16_t productId) {
    SInputGuid guid;
    guid.m_nData1 = (uint32_t(productId) << 16) | vendorId;
    std::memcpy(guid.m_aData4, kPidVid, 8);
    return guid;
}

bool GetInputProductIds(const SInputGuid& product, uint16_t& vendorId, uint16_t& productId) {
    if (product.m_nData2 != 0 || product.m_nData3 != 0 || std::memcmp(product.m_aData4, kPidVid, 8) != 0) return false;
    vendorId = uint16_t(product.m_nData1 & 0xFFFF);
    productId = uint16_t(product.m_nData1 >> 16);
    return true;
}

uint64_t HashInputIdentity(const void* data, size_t size, uint64_t hash) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// ---- InputBackEndCommon ----------------------------------------------------------------------------

InputBackEndCommon::InputBackEndCommon() = default;
InputBackEndCommon::~InputBackEndCommon() = default;

SInputGuid InputBackEndCommon::KeyboardInstanceGuid() { return MakeFixedGuid("KEYBOARD"); }
SInputGuid InputBackEndCommon::MouseInstanceGuid() { return MakeFixedGuid("MOUSE\0\0\0"); }

bool InputBackEndCommon::IsSonyPadProduct(uint16_t vendorId, uint16_t productId) {
    return vendorId == 0x054C &&
           (productId == 0x05C4 || productId == 0x09CC || productId == 0x0BA0 || productId == 0x0CE6);
}

void InputBackEndCommon::SetRunning(bool running) {
    if (!running) {
        {
            std::lock_guard<std::mutex> guard(m_PadLock);
            if (!m_aPads.empty()) CountDeviceChange();
            m_aPads.clear();
            m_Handles.clear();
            m_SonyHandles.clear();
            m_bSonyStarted = false;
        }
        std::lock_guard<std::mutex> guard(m_InputLock);
        m_KeyEvents.clear();
        std::memset(m_abKeys, 0, sizeof m_abKeys);
        m_Mouse = SMouseState();
        m_bHasCursor = false;
    }
    m_bRunning.store(running, std::memory_order_release);
}

// ---- keyboard and mouse ------------------------------------------------------------------------------

void InputBackEndCommon::QueueKey(uint32_t keyCode, bool down, uint32_t milliseconds) {
    if (keyCode == 0 || keyCode > 0xFF || !IsRunning()) return;
    std::lock_guard<std::mutex> guard(m_InputLock);
    if (m_abKeys[keyCode] == down) return;  // the system's repeats and stray releases
    m_abKeys[keyCode] = down;
    SKeyEvent event;
    event.m_nKey = keyCode;
    event.m_nData = down ? 0x80 : 0;
    event.m_nTime = milliseconds;
    event.m_nSequence = ++m_nKeySequence;
    if (int32_t(m_KeyEvents.size()) >= kKeyEventCapacity) m_KeyEvents.pop_front();
    m_KeyEvents.push_back(event);
}

void InputBackEndCommon::ReleaseAllKeys(uint32_t milliseconds) {
    for (uint32_t key = 1; key <= 0xFF; ++key) QueueKey(key, false, milliseconds);
    std::lock_guard<std::mutex> guard(m_InputLock);
    std::memset(m_Mouse.m_aButtons, 0, sizeof m_Mouse.m_aButtons);
}

void InputBackEndCommon::AddMouseMotion(int32_t dx, int32_t dy) {
    if (!IsRunning()) return;
    std::lock_guard<std::mutex> guard(m_InputLock);
    m_Mouse.m_nX += dx;
    m_Mouse.m_nY += dy;
}

void InputBackEndCommon::AddMouseWheel(int32_t amount) {
    if (!IsRunning()) return;
    std::lock_guard<std::mutex> guard(m_InputLock);
    m_Mouse.m_nWheel += amount;
}

void InputBackEndCommon::SetMouseButton(int32_t button, bool down) {
    if (button < 0 || button >= 8 || !IsRunning()) return;
    std::lock_guard<std::mutex> guard(m_InputLock);
    m_Mouse.m_aButtons[button] = down ? 0x80 : 0;
}

void InputBackEndCommon::SetCursorPosition(int32_t x, int32_t y) {
    if (!IsRunning()) return;
    std::lock_guard<std::mutex> guard(m_InputLock);
    m_bHasCursor = true;
    m_nCursorX = x;
    m_nCursorY = y;
}

bool InputBackEndCommon::IsKeyDown(uint32_t keyCode) const {
    if (keyCode > 0xFF) return false;
    std::lock_guard<std::mutex> guard(m_InputLock);
    return m_abKeys[keyCode];
}

bool InputBackEndCommon::GetCursorPosition(int32_t& x, int32_t& y) const {
    std::lock_guard<std::mutex> guard(m_InputLock);
    if (!m_bHasCursor) return false;
    x = m_nCursorX;
    y = m_nCursorY;
    return true;
}

int32_t InputBackEndCommon::ReadKeyEvents(int32_t handle, SKeyEvent* out, int32_t capacity) {
    {
        std::lock_guard<std::mutex> guard(m_PadLock);
        SHandle* entry = FindHandle(handle);
        if (entry == nullptr || entry->m_eKind != EHandleKind::Keyboard || !entry->m_bAcquired || !IsRunning())
            return -1;
    }
    if (out == nullptr || capacity <= 0) return 0;
    std::lock_guard<std::mutex> guard(m_InputLock);
    int32_t count = 0;
    while (count < capacity && !m_KeyEvents.empty()) {
        out[count++] = m_KeyEvents.front();
        m_KeyEvents.pop_front();
    }
    return count;
}

bool InputBackEndCommon::ReadMouseState(int32_t handle, SMouseState& out) {
    {
        std::lock_guard<std::mutex> guard(m_PadLock);
        SHandle* entry = FindHandle(handle);
        if (entry == nullptr || entry->m_eKind != EHandleKind::Mouse || !entry->m_bAcquired || !IsRunning())
            return false;
    }
    std::lock_guard<std::mutex> guard(m_InputLock);
    out = m_Mouse;
    m_Mouse.m_nX = 0;
    m_Mouse.m_nY = 0;
    m_Mouse.m_nWheel = 0;
    return true;
}

// ---- the device table --------------------------------------------------------------------------------

InputBackEndCommon::SPad* InputBackEndCommon::FindPad(int32_t sourceId) {
    for (SPad& pad : m_aPads)
        if (pad.m_nSourceId == sourceId) return &pad;
    return nullptr;
}

const InputBackEndCommon::SPad* InputBackEndCommon::FindPad(int32_t sourceId) const {
    for (const SPad& pad : m_aPads)
        if (pad.m_nSourceId == sourceId) return &pad;
    return nullptr;
}

InputBackEndCommon::SPad* InputBackEndCommon::FindPadByInstance(const SInputGuid& instance) {
    for (SPad& pad : m_aPads)
        if (pad.m_InstanceGuid == instance) return &pad;
    return nullptr;
}

InputBackEndCommon::SPad* InputBackEndCommon::FindPadInSlot(int32_t slot) {
    if (slot < 0 || slot >= kStandardPadSlots) return nullptr;
    for (SPad& pad : m_aPads)
        if (pad.m_bStandard && pad.m_nSlot == slot) return &pad;
    return nullptr;
}

InputBackEndCommon::SPad* InputBackEndCommon::FindPadOfUser(int32_t user) {
    if (user < 0 || user >= kSonyPadUsers) return nullptr;
    for (SPad& pad : m_aPads)
        if (pad.m_bSony && pad.m_nSonyUser == user) return &pad;
    return nullptr;
}

bool InputBackEndCommon::HasPad(int32_t sourceId) const { return FindPad(sourceId) != nullptr; }

std::vector<int32_t> InputBackEndCommon::GetPadIds() const {
    std::vector<int32_t> ids;
    for (const SPad& pad : m_aPads) ids.push_back(pad.m_nSourceId);
    return ids;
}

void InputBackEndCommon::AssignSlots() {
    // Pads waiting for a slot or user take the lowest free one, in arrival order.
    for (SPad& pad : m_aPads) {
        if (pad.m_bStandard && pad.m_nSlot < 0) {
            for (int32_t slot = 0; slot < kStandardPadSlots; ++slot) {
                if (FindPadInSlot(slot) != nullptr) continue;
                pad.m_nSlot = slot;
                pad.m_bHasLastState = false;
                break;
            }
        }
        if (pad.m_bSony && pad.m_nSonyUser < 0) {
            for (int32_t user = 0; user < kSonyPadUsers; ++user) {
                if (FindPadOfUser(user) != nullptr) continue;
                pad.m_nSonyUser = user;
                ++m_anSonyConnections[user];
                break;
            }
        }
    }
}

void InputBackEndCommon::AddPad(int32_t sourceId, const SPadIdentity& identity) {
    if (FindPad(sourceId) != nullptr) return;
    SPad pad;
    pad.m_nSourceId = sourceId;
    pad.m_Identity = identity;
    // The lowest number no attached pad of the same identity holds.
    for (uint32_t number = 0;; ++number) {
        bool used = false;
        for (const SPad& other : m_aPads)
            used |= other.m_Identity.m_nIdentityHash == identity.m_nIdentityHash && other.m_nNumber == number;
        if (used) continue;
        pad.m_nNumber = number;
        break;
    }
    const uint64_t hash = identity.m_nIdentityHash;
    pad.m_InstanceGuid.m_nData1 = uint32_t(hash);
    pad.m_InstanceGuid.m_nData2 = uint16_t(hash >> 32);
    pad.m_InstanceGuid.m_nData3 = uint16_t(hash >> 48);
    pad.m_InstanceGuid.m_aData4[0] = 'P';
    pad.m_InstanceGuid.m_aData4[1] = 'A';
    pad.m_InstanceGuid.m_aData4[2] = 'D';
    pad.m_InstanceGuid.m_aData4[3] = 0;
    std::memcpy(pad.m_InstanceGuid.m_aData4 + 4, &pad.m_nNumber, 4);
    pad.m_bSony = identity.m_bStandardLayout && IsSonyPadProduct(identity.m_nVendorId, identity.m_nProductId);
    pad.m_bStandard = identity.m_bStandardLayout && !pad.m_bSony;
    pad.m_nArrival = m_nNextArrival++;
    m_aPads.push_back(pad);
    AssignSlots();
    CountDeviceChange();
}

void InputBackEndCommon::RemovePad(int32_t sourceId) {
    const auto it = std::find_if(m_aPads.begin(), m_aPads.end(),
                                 [sourceId](const SPad& pad) { return pad.m_nSourceId == sourceId; });
    if (it == m_aPads.end()) return;
    m_aPads.erase(it);
    AssignSlots();
    CountDeviceChange();
}

void InputBackEndCommon::ReadSnapshots() {
    for (SPad& pad : m_aPads) {
        SPadSnapshot snapshot;
        if (ReadPadSnapshot(pad.m_nSourceId, snapshot)) pad.m_Snapshot = snapshot;
    }
}

bool InputBackEndCommon::EnumerateDevices(std::vector<SInputDeviceInstance>& out) {
    out.clear();
    if (!IsRunning()) return false;
    SInputDeviceInstance keyboard;
    keyboard.m_InstanceGuid = KeyboardInstanceGuid();
    keyboard.m_nType = kInputTypeKeyboard;
    CopyName(keyboard.m_szProductName, "Keyboard");
    CopyName(keyboard.m_szInstanceName, "Keyboard");
    out.push_back(keyboard);
    SInputDeviceInstance mouse;
    mouse.m_InstanceGuid = MouseInstanceGuid();
    mouse.m_nType = kInputTypeMouse;
    CopyName(mouse.m_szProductName, "Mouse");
    CopyName(mouse.m_szInstanceName, "Mouse");
    out.push_back(mouse);

    std::lock_guard<std::mutex> guard(m_PadLock);
    // Pads in slot order, then the maker's pads in user order, then the rest by arrival, so that
    // the n-th standard pad listed holds the n-th occupied slot.
    std::vector<const SPad*> pads;
    for (const SPad& pad : m_aPads) pads.push_back(&pad);
    auto rank = [](const SPad* pad) {
        if (pad->m_bStandard && pad->m_nSlot >= 0) return pad->m_nSlot;
        if (pad->m_bSony && pad->m_nSonyUser >= 0) return kStandardPadSlots + pad->m_nSonyUser;
        return kStandardPadSlots + kSonyPadUsers;
    };
    std::stable_sort(pads.begin(), pads.end(), [&](const SPad* a, const SPad* b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a->m_nArrival < b->m_nArrival;
    });
    for (const SPad* pad : pads) {
        SInputDeviceInstance instance;
        instance.m_InstanceGuid = pad->m_InstanceGuid;
        instance.m_ProductGuid = MakeInputProductGuid(pad->m_Identity.m_nVendorId, pad->m_Identity.m_nProductId);
        instance.m_nType = pad->m_Identity.m_nType != 0 ? pad->m_Identity.m_nType
                           : pad->m_Identity.m_bStandardLayout ? kPadTypeStandard
                                                               : kPadTypeJoystick;
        instance.m_bStandardPad = pad->m_bStandard;
        CopyName(instance.m_szProductName, pad->m_Identity.m_sName);
        CopyName(instance.m_szInstanceName, pad->m_Identity.m_sName);
        out.push_back(instance);
    }
    return true;
}

// ---- handles -----------------------------------------------------------------------------------------

InputBackEndCommon::SHandle* InputBackEndCommon::FindHandle(int32_t handle) {
    const auto it = m_Handles.find(handle);
    return it != m_Handles.end() ? &it->second : nullptr;
}

int32_t InputBackEndCommon::OpenDevice(const SInputGuid& instance) {
    if (!IsRunning()) return -1;
    std::lock_guard<std::mutex> guard(m_PadLock);
    SHandle entry;
    entry.m_Instance = instance;
    if (instance == KeyboardInstanceGuid()) {
        entry.m_eKind = EHandleKind::Keyboard;
    } else if (instance == MouseInstanceGuid()) {
        entry.m_eKind = EHandleKind::Mouse;
    } else if (FindPadByInstance(instance) != nullptr) {
        entry.m_eKind = EHandleKind::Joystick;
    } else {
        return -1;
    }
    for (int32_t axis = 0; axis < kPadMaxAxes; ++axis) {
        entry.m_anMinimum[axis] = 0;
        entry.m_anMaximum[axis] = 65535;
    }
    const int32_t handle = m_nNextHandle++;
    m_Handles[handle] = entry;
    return handle;
}

void InputBackEndCommon::CloseDevice(int32_t handle) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    m_Handles.erase(handle);
}

bool InputBackEndCommon::AcquireDevice(int32_t handle) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    SHandle* entry = FindHandle(handle);
    if (entry == nullptr || !IsRunning()) return false;
    if (entry->m_eKind == EHandleKind::Joystick && FindPadByInstance(entry->m_Instance) == nullptr) return false;
    entry->m_bAcquired = true;
    return true;
}

void InputBackEndCommon::UnacquireDevice(int32_t handle) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    if (SHandle* entry = FindHandle(handle)) entry->m_bAcquired = false;
}

InputBackEndCommon::SPad* InputBackEndCommon::JoystickPad(int32_t handle) {
    SHandle* entry = FindHandle(handle);
    if (entry == nullptr || entry->m_eKind != EHandleKind::Joystick) return nullptr;
    return FindPadByInstance(entry->m_Instance);
}

bool InputBackEndCommon::GetJoystickCapabilities(int32_t handle, SJoystickCapabilities& out) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    const SPad* pad = JoystickPad(handle);
    if (pad == nullptr) return false;
    out = SJoystickCapabilities();
    out.m_nType = pad->m_Identity.m_bStandardLayout ? kPadTypeStandard : kPadTypeJoystick;
    out.m_nAxes = uint32_t(std::clamp(pad->m_Identity.m_nAxes, 0, kPadMaxAxes));
    out.m_nButtons = uint32_t(std::clamp(pad->m_Identity.m_nButtons, 0, kPadMaxButtons));
    out.m_nPovs = uint32_t(std::clamp(pad->m_Identity.m_nHats, 0, kPadMaxHats));
    return true;
}

bool InputBackEndCommon::GetJoystickAxes(int32_t handle, std::vector<SJoystickAxisObject>& out) {
    out.clear();
    std::lock_guard<std::mutex> guard(m_PadLock);
    const SPad* pad = JoystickPad(handle);
    if (pad == nullptr) return false;
    // The pad's axes in order: X, Y, Z, Rx, Ry, Rz, then two sliders.
    static constexpr EJoystickAxis kKinds[kPadMaxAxes] = {
        EJoystickAxis::X,  EJoystickAxis::Y,  EJoystickAxis::Z,      EJoystickAxis::Rx,
        EJoystickAxis::Ry, EJoystickAxis::Rz, EJoystickAxis::Slider, EJoystickAxis::Slider,
    };
    const int32_t count = std::clamp(pad->m_Identity.m_nAxes, 0, kPadMaxAxes);
    for (int32_t axis = 0; axis < count; ++axis) out.push_back({kKinds[axis], axis});
    return true;
}

bool InputBackEndCommon::SetJoystickAxisRange(int32_t handle, int32_t axisId, int32_t minimum, int32_t maximum) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    SHandle* entry = FindHandle(handle);
    const SPad* pad = JoystickPad(handle);
    if (pad == nullptr || axisId < 0 || axisId >= std::clamp(pad->m_Identity.m_nAxes, 0, kPadMaxAxes) ||
        minimum >= maximum)
        return false;
    entry->m_anMinimum[axisId] = minimum;
    entry->m_anMaximum[axisId] = maximum;
    return true;
}

bool InputBackEndCommon::ReadJoystickState(int32_t handle, SJoystickState& out) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    SHandle* entry = FindHandle(handle);
    const SPad* pad = JoystickPad(handle);
    if (pad == nullptr || !entry->m_bAcquired || !IsRunning()) return false;
    out = SJoystickState();
    const SPadSnapshot& snapshot = pad->m_Snapshot;
    int32_t values[kPadMaxAxes] = {};
    const int32_t axes = std::clamp(pad->m_Identity.m_nAxes, 0, kPadMaxAxes);
    for (int32_t axis = 0; axis < axes; ++axis) {
        const int64_t span = int64_t(entry->m_anMaximum[axis]) - entry->m_anMinimum[axis];
        values[axis] = int32_t(entry->m_anMinimum[axis] + (int64_t(snapshot.m_anAxes[axis]) + 32768) * span / 65535);
    }
    // Axis n of the pad is X, Y, Z, Rx, Ry, Rz, slider 0, slider 1.
    out.m_nX = values[0];
    out.m_nY = values[1];
    out.m_nZ = values[2];
    out.m_nRx = values[3];
    out.m_nRy = values[4];
    out.m_nRz = values[5];
    out.m_anSliders[0] = values[6];
    out.m_anSliders[1] = values[7];
    const int32_t hats = std::clamp(pad->m_Identity.m_nHats, 0, kPadMaxHats);
    for (int32_t hat = 0; hat < kPadMaxHats; ++hat)
        out.m_anPov[hat] = hat < hats ? HatToPov(snapshot.m_aHats[hat]) : 0xFFFFFFFFu;
    const int32_t buttons = std::clamp(pad->m_Identity.m_nButtons, 0, kPadMaxButtons);
    for (int32_t button = 0; button < buttons; ++button) out.m_aButtons[button] = snapshot.m_aButtons[button] ? 0x80 : 0;
    return true;
}

// ---- standard pads -----------------------------------------------------------------------------------

SStandardPadState InputBackEndCommon::ToStandardPadState(const SPadSnapshot& snapshot) {
    static constexpr struct {
        EPadControl m_eControl;
        uint16_t m_nBit;
    } kButtons[] = {
        {ePadControl_DpadUp, eStandardPad_DpadUp},       {ePadControl_DpadDown, eStandardPad_DpadDown},
        {ePadControl_DpadLeft, eStandardPad_DpadLeft},   {ePadControl_DpadRight, eStandardPad_DpadRight},
        {ePadControl_Start, eStandardPad_Start},         {ePadControl_Back, eStandardPad_Back},
        {ePadControl_LeftStick, eStandardPad_LeftThumb}, {ePadControl_RightStick, eStandardPad_RightThumb},
        {ePadControl_LeftShoulder, eStandardPad_LeftShoulder},
        {ePadControl_RightShoulder, eStandardPad_RightShoulder},
        {ePadControl_A, eStandardPad_A},                 {ePadControl_B, eStandardPad_B},
        {ePadControl_X, eStandardPad_X},                 {ePadControl_Y, eStandardPad_Y},
    };
    SStandardPadState state;
    for (const auto& button : kButtons)
        if (IsDown(snapshot, button.m_eControl)) state.m_nButtons |= button.m_nBit;
    state.m_nThumbLX = snapshot.m_anStandardAxes[0];
    state.m_nThumbLY = Upwards(snapshot.m_anStandardAxes[1]);
    state.m_nThumbRX = snapshot.m_anStandardAxes[2];
    state.m_nThumbRY = Upwards(snapshot.m_anStandardAxes[3]);
    state.m_nLeftTrigger = TriggerByte(snapshot.m_anStandardAxes[4]);
    state.m_nRightTrigger = TriggerByte(snapshot.m_anStandardAxes[5]);
    return state;
}

int32_t InputBackEndCommon::GetStandardPadCapabilities(int32_t slot, SStandardPadCapabilities& out) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    if (!IsRunning() || FindPadInSlot(slot) == nullptr) return kInputResultNotConnected;
    out.m_nType = 1;
    out.m_nSubType = 1;
    out.m_nFlags = 0;
    return kInputResultOk;
}

int32_t InputBackEndCommon::GetStandardPadState(int32_t slot, SStandardPadState& out) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    SPad* pad = IsRunning() ? FindPadInSlot(slot) : nullptr;
    if (pad == nullptr) return kInputResultNotConnected;
    SStandardPadState state = ToStandardPadState(pad->m_Snapshot);
    state.m_nPacketNumber = pad->m_LastState.m_nPacketNumber;
    if (!pad->m_bHasLastState || std::memcmp(&state, &pad->m_LastState, sizeof state) != 0) ++state.m_nPacketNumber;
    pad->m_LastState = state;
    pad->m_bHasLastState = true;
    out = state;
    return kInputResultOk;
}

int32_t InputBackEndCommon::SetStandardPadVibration(int32_t slot, const SStandardPadVibration& vibration) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    SPad* pad = IsRunning() ? FindPadInSlot(slot) : nullptr;
    if (pad == nullptr) return kInputResultNotConnected;
    return RumblePad(pad->m_nSourceId, vibration.m_nLeftMotorSpeed, vibration.m_nRightMotorSpeed);
}

// ---- the one maker's pads ----------------------------------------------------------------------------

SSonyPadState InputBackEndCommon::ToSonyPadState(const SPadSnapshot& snapshot) {
    static constexpr struct {
        EPadControl m_eControl;
        uint32_t m_nBit;
    } kButtons[] = {
        {ePadControl_LeftStick, eSonyPad_L3},     {ePadControl_RightStick, eSonyPad_R3},
        {ePadControl_Start, eSonyPad_Options},    {ePadControl_DpadUp, eSonyPad_Up},
        {ePadControl_DpadRight, eSonyPad_Right},  {ePadControl_DpadDown, eSonyPad_Down},
        {ePadControl_DpadLeft, eSonyPad_Left},    {ePadControl_LeftShoulder, eSonyPad_L1},
        {ePadControl_RightShoulder, eSonyPad_R1}, {ePadControl_Y, eSonyPad_Triangle},
        {ePadControl_B, eSonyPad_Circle},         {ePadControl_A, eSonyPad_Cross},
        {ePadControl_X, eSonyPad_Square},         {ePadControl_Guide, eSonyPad_Home},
        {ePadControl_TouchPad, eSonyPad_TouchPad},
        // The share button has no bit of its own in the records; it clicks as the touch pad does,
        // so that pads whose touch pad is not reported as a button still have one.
        {ePadControl_Back, eSonyPad_TouchPad},
    };
    SSonyPadState state;
    for (const auto& button : kButtons)
        if (IsDown(snapshot, button.m_eControl)) state.m_nButtons |= button.m_nBit;
    state.m_nLeftX = StickByte(snapshot.m_anStandardAxes[0]);
    state.m_nLeftY = StickByte(snapshot.m_anStandardAxes[1]);
    state.m_nRightX = StickByte(snapshot.m_anStandardAxes[2]);
    state.m_nRightY = StickByte(snapshot.m_anStandardAxes[3]);
    state.m_nLeftTrigger = TriggerByte(snapshot.m_anStandardAxes[4]);
    state.m_nRightTrigger = TriggerByte(snapshot.m_anStandardAxes[5]);
    if (state.m_nLeftTrigger > 0) state.m_nButtons |= eSonyPad_L2;
    if (state.m_nRightTrigger > 0) state.m_nButtons |= eSonyPad_R2;
    state.m_nConnected = 1;
    return state;
}

int32_t InputBackEndCommon::StartSonyPads() {
    if (!IsRunning()) return -1;
    std::lock_guard<std::mutex> guard(m_PadLock);
    m_bSonyStarted = true;
    return 0;
}

int32_t InputBackEndCommon::OpenSonyPad(int32_t user) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    if (!m_bSonyStarted || !IsRunning()) return -1;
    if (user < 1 || user > kSonyPadUsers) return -2;
    const int32_t handle = m_nNextSonyHandle++;
    m_SonyHandles[handle] = user - 1;
    return handle;
}

int32_t InputBackEndCommon::CloseSonyPad(int32_t handle) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    return m_SonyHandles.erase(handle) != 0 ? 0 : -1;
}

int32_t InputBackEndCommon::GetSonyPadInformation(int32_t handle, SSonyPadInformation& out) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    const auto it = m_SonyHandles.find(handle);
    if (it == m_SonyHandles.end() || !IsRunning()) return -1;
    out = SSonyPadInformation();
    out.m_nConnectionCount = m_anSonyConnections[it->second];
    out.m_nConnected = FindPadOfUser(it->second) != nullptr ? 1 : 0;
    return 0;
}

int32_t InputBackEndCommon::SetSonyPadVibrationMode(int32_t handle, int32_t /*mode*/) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    return m_SonyHandles.count(handle) != 0 && IsRunning() ? 0 : -1;
}

int32_t InputBackEndCommon::ReadSonyPadState(int32_t handle, SSonyPadState& out) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    const auto it = m_SonyHandles.find(handle);
    if (it == m_SonyHandles.end() || !IsRunning()) return -1;
    const SPad* pad = FindPadOfUser(it->second);
    out = pad != nullptr ? ToSonyPadState(pad->m_Snapshot) : SSonyPadState();
    return 0;
}

int32_t InputBackEndCommon::SetSonyPadVibration(int32_t handle, const SSonyPadVibration& vibration) {
    std::lock_guard<std::mutex> guard(m_PadLock);
    const auto it = m_SonyHandles.find(handle);
    if (it == m_SonyHandles.end() || !IsRunning()) return -1;
    const SPad* pad = FindPadOfUser(it->second);
    if (pad == nullptr) return -1;
    return RumblePad(pad->m_nSourceId, uint16_t(vibration.m_nLargeMotor * 257), uint16_t(vibration.m_nSmallMotor * 257)) ==
                   kInputResultOk
               ? 0
               : -1;
}

} // namespace platform
