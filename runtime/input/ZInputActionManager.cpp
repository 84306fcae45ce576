#include "runtime/input/ZInputActionManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "platform/os/Process.h"
#include "runtime/input/ActionMapLanguage.h"
#include "runtime/input/IInputDeviceManager.h"
#include "runtime/input/SInputFrameClock.h"
#include "runtime/input/ZInputDevice.h"

namespace {

ZInputActionManager* g_pInputActionManager = nullptr;
int32_t g_nActionMapGeneration = 0;

ZActionMapTextRegistration* g_pFirstRegistration = nullptr;
ZActionMapTextRegistration* g_pLastRegistration = nullptr;

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZInputActionManager::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

ZInputActionManager* GetInputActionManager() { return g_pInputActionManager; }

ZInputActionManager* SetInputActionManager(ZInputActionManager* manager) {
    ZInputActionManager* previous = g_pInputActionManager;
    g_pInputActionManager = manager;
    return previous;
}

int32_t GetActionMapGeneration() { return g_nActionMapGeneration; }
void IncrementActionMapGeneration() { ++g_nActionMapGeneration; }

// ---- registered texts ----

ZActionMapTextRegistration::ZActionMapTextRegistration(const char* text) : m_pText(text) {
    if (g_pLastRegistration != nullptr) {
        g_pLastRegistration->m_pNext = this;
    } else {
        g_pFirstRegistration = this;
    }
    g_pLastRegistration = this;
}

ZActionMapTextRegistration::~ZActionMapTextRegistration() {
    ZActionMapTextRegistration* previous = nullptr;
    for (ZActionMapTextRegistration* walk = g_pFirstRegistration; walk != nullptr; walk = walk->m_pNext) {
        if (walk != this) {
            previous = walk;
            continue;
        }
        (previous != nullptr ? previous->m_pNext : g_pFirstRegistration) = m_pNext;
        if (g_pLastRegistration == this) g_pLastRegistration = previous;
        break;
    }
}

const ZActionMapTextRegistration* ZActionMapTextRegistration::GetFirst() { return g_pFirstRegistration; }

// ---- the manager ----

ZInputActionManager::ZInputActionManager() {
    m_pRoot = NewActionNode();
    if (m_pRoot != nullptr) m_pRoot->SetName("Root");
    IncrementActionMapGeneration();
    m_pCurrentMap = m_pRoot;
}

ZInputActionManager::~ZInputActionManager() {
    FreeActionSubtree(m_pRoot);
    m_pRoot = nullptr;
    m_pCurrentMap = nullptr;
    if (g_pInputActionManager == this) g_pInputActionManager = nullptr;
}

ZVariantRef ZInputActionManager::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZInputActionManager::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

void ZInputActionManager::ParseRegisteredActionMaps() {
    for (const ZActionMapTextRegistration* text = ZActionMapTextRegistration::GetFirst(); text != nullptr;
         text = text->GetNext())
        ParseActionMapText(*this, text->GetText());
    m_tResetTime = 0;
}

ZActionMapTree* ZInputActionManager::FindActionNode(ZActionMapTree* start, const char* name) {
    if (start == nullptr || name == nullptr) return nullptr;
    for (ZActionMapTree* node = start; node != nullptr; node = node->NextInSubtree(start)) {
        if (std::strcmp(node->m_szName, name) == 0) return node;
    }
    return nullptr;
}

void ZInputActionManager::ClearReferencesInto(const ZActionMapTree* dying, ZActionMapTree* also) {
    for (ZActionMapTree* subtree : {m_pRoot, also}) {
        if (subtree == nullptr) continue;
        for (ZActionMapTree* node = subtree; node != nullptr; node = node->NextInSubtree(subtree)) {
            if (node->m_pReference != nullptr && node->m_pReference->IsInSubtree(dying)) node->m_pReference = nullptr;
        }
    }
}

void ZInputActionManager::DestroyActionNode(ZActionMapTree* node) {
    if (node == nullptr) return;
    for (ZActionMapTree* walk = node; walk != nullptr; walk = walk->NextInSubtree(node)) {
        if ((walk->m_nFlags & eActionFlag_Permanent) != 0) {
            platform::DebugOutputF("Permanent action node \"%s\" destroyed\n", walk->m_szName);
            platform::TerminateProcess(-1);
        }
    }
    if (node == m_pRoot) m_pRoot = nullptr;
    if (m_pCurrentMap != nullptr && m_pCurrentMap->IsInSubtree(node)) m_pCurrentMap = m_pRoot;
    node->Unlink();
    // Nothing may keep pointing into the subtree: a "get" of it reads false and 0 from now on.
    ClearReferencesInto(node, nullptr);
    FreeActionSubtree(node);
}

bool ZInputActionManager::ResolveActionHandle(SActionHandle& handle) const {
    const int32_t generation = GetActionMapGeneration();
    if (handle.m_nGeneration == generation) return handle.m_pNode != nullptr;
    handle.m_pNode = FindActionNode(m_pRoot, handle.m_pName);
    handle.m_nGeneration = generation;
    return handle.m_pNode != nullptr;
}

bool ZInputActionManager::IsActionActive(SActionHandle& handle, int32_t controller) {
    if (!ResolveActionHandle(handle)) return false;
    ZActionMapTree* node = handle.m_pNode;
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (!m_bAllControllers) {
        if (controller != -1) {
            const int32_t pad = devices != nullptr ? devices->FindDeviceOfType(eInputDevice_GameController, controller) : -1;
            if (pad == -1) return false;
            RetargetActionNode(node, pad);
        }
        return EvaluateActionNode(node);
    }
    bool active = false;
    for (int32_t i = 0; devices != nullptr && i < devices->CountDevicesOfType(eInputDevice_GameController); ++i) {
        RetargetActionNode(node, devices->FindDeviceOfType(eInputDevice_GameController, i));
        if (EvaluateActionNode(node)) active = true;
    }
    return active;
}

float ZInputActionManager::GetActionValue(SActionHandle& handle, int32_t controller) {
    if (!ResolveActionHandle(handle)) return 0.0f;
    ZActionMapTree* node = handle.m_pNode;
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (!m_bAllControllers) {
        if (controller != -1)
            RetargetActionNode(node, devices != nullptr ? devices->FindDeviceOfType(eInputDevice_GameController, controller) : -1);
        return EvaluateActionNodeAnalog(node);
    }
    float sum = 0.0f;
    for (int32_t i = 0; devices != nullptr && i < devices->CountDevicesOfType(eInputDevice_GameController); ++i) {
        RetargetActionNode(node, devices->FindDeviceOfType(eInputDevice_GameController, i));
        sum += EvaluateActionNodeAnalog(node);
    }
    return sum;
}

bool ZInputActionManager::CheckRecentlyPressed(const ZActionMapTree* node) {
    IInputDeviceManager* devices = GetInputDeviceManager();
    ZInputDevice* device = devices != nullptr ? devices->GetDevice(node->m_nDevice) : nullptr;
    if (device == nullptr || node->m_nButton < 0 || node->m_nButton >= device->GetButtonCount()) return false;
    if (device->IsButtonDown(node->m_nButton) == 0) return false;
    const SInputFrameClock& clock = GetInputFrameClock();
    const int64_t window = SInputFrameClock::SecondsToTicks(node->m_fTimeParam / clock.GetActiveTimeScale());
    const int64_t pressed = device->GetButtonTime(node->m_nButton, 0);
    return pressed > std::max(node->m_tStamp, clock.m_tNow - window) && pressed < clock.m_tNow - kPressSettleTicks;
}

bool ZInputActionManager::IsRecentlyPressed(SActionHandle& handle) {
    if (!ResolveActionHandle(handle)) return false;
    const ZActionMapTree* node = handle.m_pNode;
    if (CheckRecentlyPressed(node)) return true;
    if (node->m_nType != eActionNode_Or) return false;
    for (const ZActionMapTree* child = node->m_pFirstChild; child != nullptr; child = child->m_pNextSibling) {
        if (CheckRecentlyPressed(child)) return true;
    }
    return false;
}

void ZInputActionManager::RetargetActionNode(ZActionMapTree* node, int32_t device) {
    if (node == nullptr) return;
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (devices == nullptr) return;
    const int32_t type = devices->GetDeviceType(device);
    for (ZActionMapTree* walk = node; walk != nullptr; walk = walk->NextInSubtree(node)) {
        if (devices->GetDeviceType(walk->m_nDevice) == type) walk->m_nDevice = int16_t(device);
    }
}

void ZInputActionManager::SetActionNodeTimestamp(ZActionMapTree* node, int64_t time) {
    if (node == nullptr || (node->m_nFlags & eActionFlag_Blocked) != 0) return;
    node->m_tStamp = time;
    for (ZActionMapTree* child = node->m_pFirstChild; child != nullptr; child = child->m_pNextSibling)
        SetActionNodeTimestamp(child, time);
}

void ZInputActionManager::UnblockActionMap(ZActionMapTree* node) {
    if (node == nullptr || (node->m_nFlags & eActionFlag_Blocked) == 0) return;
    node->m_nFlags &= uint8_t(~eActionFlag_Blocked);
    SetActionNodeTimestamp(node, GetInputFrameClock().m_tNow);
}

void ZInputActionManager::ClearActionButtons(ZActionMapTree* node) {
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (node == nullptr || devices == nullptr) return;
    for (ZActionMapTree* walk = node; walk != nullptr; walk = walk->NextInSubtree(node)) {
        if (walk->m_nButton < 0) continue;
        if (ZInputDevice* device = devices->GetDevice(walk->m_nDevice)) device->ClearButton(walk->m_nButton);
    }
}

const char* ZInputActionManager::GetActionBindingName(const char* name) const {
    const ZActionMapTree* node = FindActionNode(m_pRoot, name);
    IInputDeviceManager* devices = GetInputDeviceManager();
    if (node == nullptr || devices == nullptr || node->m_nDevice == -1 || node->m_nButton == -1) return "";
    const ZInputDevice* device = devices->GetDevice(node->m_nDevice);
    if (device == nullptr) return "";
    const char* text = nullptr;
    if (node->m_nType == eActionNode_Hold || (node->m_nType >= eActionNode_Tap && node->m_nType <= eActionNode_Press)) {
        text = device->GetButtonName(node->m_nButton);
    } else if (node->IsAxisNode()) {
        text = device->GetAxisName(node->m_nButton);
    }
    return text != nullptr ? text : "";
}
