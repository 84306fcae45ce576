#include "platform/input/ScriptedInputBackEnd.h"

namespace platform {

ScriptedInputBackEnd::~ScriptedInputBackEnd() {
    // The engine's devices are gone by now; the table goes with the object.
}

bool ScriptedInputBackEnd::Start() {
    if (IsRunning()) return true;
    if (m_bStartFails) return false;
    SetRunning(true);
    auto lock = PadLock();
    Refresh();
    ReadSnapshots();
    return true;
}

void ScriptedInputBackEnd::Stop() {
    if (IsRunning()) SetRunning(false);
}

void ScriptedInputBackEnd::Update() {
    if (!IsRunning()) return;
    auto lock = PadLock();
    Refresh();
    ReadSnapshots();
}

void ScriptedInputBackEnd::Refresh() {
    for (auto& [id, pad] : m_Pads) {
        if (pad.m_bPlugged && !HasPad(id)) AddPad(id, pad.m_Identity);
        if (!pad.m_bPlugged && HasPad(id)) RemovePad(id);
    }
}

int32_t ScriptedInputBackEnd::PlugPad(const SPadIdentity& identity) {
    auto lock = PadLock();
    const int32_t id = m_nNextPad++;
    m_Pads[id].m_Identity = identity;
    return id;
}

namespace {

// A pad's identity by its ids and name: the same pad plugged in again has the same one.
SPadIdentity MakeIdentity(uint16_t vendorId, uint16_t productId, const char* name) {
    SPadIdentity identity;
    identity.m_sName = name != nullptr ? name : "";
    identity.m_nVendorId = vendorId;
    identity.m_nProductId = productId;
    const uint16_t ids[2] = {vendorId, productId};
    identity.m_nIdentityHash =
        HashInputIdentity(identity.m_sName.data(), identity.m_sName.size(), HashInputIdentity(ids, sizeof ids));
    return identity;
}

} // namespace

int32_t ScriptedInputBackEnd::PlugStandardPad(uint16_t vendorId, uint16_t productId, const char* name) {
    SPadIdentity identity = MakeIdentity(vendorId, productId, name);
    identity.m_bStandardLayout = true;
    identity.m_nAxes = 6;
    identity.m_nButtons = 15;
    identity.m_nHats = 1;
    return PlugPad(identity);
}

int32_t ScriptedInputBackEnd::PlugJoystick(uint16_t vendorId, uint16_t productId, const char* name, int32_t axes,
                                           int32_t buttons, int32_t hats) {
    SPadIdentity identity = MakeIdentity(vendorId, productId, name);
    identity.m_nAxes = axes;
    identity.m_nButtons = buttons;
    identity.m_nHats = hats;
    return PlugPad(identity);
}

void ScriptedInputBackEnd::UnplugPad(int32_t pad) {
    auto lock = PadLock();
    const auto it = m_Pads.find(pad);
    if (it != m_Pads.end()) it->second.m_bPlugged = false;
}

void ScriptedInputBackEnd::SetPadSnapshot(int32_t pad, const SPadSnapshot& snapshot) {
    auto lock = PadLock();
    const auto it = m_Pads.find(pad);
    if (it != m_Pads.end()) it->second.m_Snapshot = snapshot;
}

SPadSnapshot ScriptedInputBackEnd::GetPadSnapshot(int32_t pad) {
    auto lock = PadLock();
    const auto it = m_Pads.find(pad);
    return it != m_Pads.end() ? it->second.m_Snapshot : SPadSnapshot();
}

uint16_t ScriptedInputBackEnd::GetRumble(int32_t pad, int32_t motor) {
    auto lock = PadLock();
    const auto it = m_Pads.find(pad);
    return it != m_Pads.end() && (motor == 0 || motor == 1) ? it->second.m_anRumble[motor] : 0;
}

int32_t ScriptedInputBackEnd::GetRumbleCount(int32_t pad) {
    auto lock = PadLock();
    const auto it = m_Pads.find(pad);
    return it != m_Pads.end() ? it->second.m_nRumbles : 0;
}

void ScriptedInputBackEnd::SetBusyRumbles(int32_t count) {
    auto lock = PadLock();
    m_nBusyRumbles = count;
}

bool ScriptedInputBackEnd::ReadPadSnapshot(int32_t sourceId, SPadSnapshot& out) {
    const auto it = m_Pads.find(sourceId);
    if (it == m_Pads.end() || !it->second.m_bPlugged) return false;
    out = it->second.m_Snapshot;
    return true;
}

int32_t ScriptedInputBackEnd::RumblePad(int32_t sourceId, uint16_t low, uint16_t high) {
    const auto it = m_Pads.find(sourceId);
    if (it == m_Pads.end() || !it->second.m_bPlugged) return kInputResultNotConnected;
    if (m_nBusyRumbles > 0) {
        --m_nBusyRumbles;
        return kInputResultBusy;
    }
    it->second.m_anRumble[0] = low;
    it->second.m_anRumble[1] = high;
    ++it->second.m_nRumbles;
    return kInputResultOk;
}

// ---- the foot controller kit ----

void ScriptedInputBackEnd::SetFootController(bool connected, int32_t status, float leftRight, float forwardBackward,
                                             float rotation) {
    std::lock_guard<std::mutex> guard(m_FootLock);
    m_bFootConnected = connected;
    m_nFootStatus = status;
    m_afFootAxes[0] = leftRight;
    m_afFootAxes[1] = forwardBackward;
    m_afFootAxes[2] = 0.0f;
    m_afFootAxes[3] = rotation;
}

int32_t ScriptedInputBackEnd::LoadFootControllerKit(int32_t version) {
    return IsRunning() && m_bFootKit && version == 512 ? 0 : -1;
}

int32_t ScriptedInputBackEnd::CountFootControllers() {
    std::lock_guard<std::mutex> guard(m_FootLock);
    return m_bFootKitStarted && m_bFootConnected ? 1 : 0;
}

bool ScriptedInputBackEnd::IsFootControllerConnected(int32_t port) {
    std::lock_guard<std::mutex> guard(m_FootLock);
    return m_bFootKitStarted && port == 0 && m_bFootConnected;
}

int32_t ScriptedInputBackEnd::GetFootControllerStatus(int32_t port) {
    std::lock_guard<std::mutex> guard(m_FootLock);
    return m_bFootKitStarted && port == 0 && m_bFootConnected ? m_nFootStatus : 0;
}

bool ScriptedInputBackEnd::ReadFootControllerAxes(int32_t port, int32_t mode, float (&out)[4]) {
    std::lock_guard<std::mutex> guard(m_FootLock);
    if (!m_bFootKitStarted || port != 0 || mode != 0 || !m_bFootConnected) return false;
    for (int32_t i = 0; i < 4; ++i) out[i] = m_afFootAxes[i];
    return true;
}

} // namespace platform
