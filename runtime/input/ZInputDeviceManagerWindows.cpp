#include "runtime/input/ZInputDeviceManagerWindows.h"

#include <cstring>
#include <string>

#include "platform/input/InputBackEnd.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Thread.h"
#include "platform/window/Clipboard.h"
#include "runtime/core/jobs/JobQueue.h"
#include "runtime/core/memory/MemoryManager.h"
#include "runtime/input/InputFrameStep.h"
#include "runtime/input/ZGameControlVirtualWindows.h"
#include "runtime/input/ZKeyboardWindows.h"
#include "runtime/input/ZMouseWindows.h"
#include "runtime/input/ZRawDeviceManager.h"
#include "runtime/input/ZVirtualControlWindows.h"

namespace {

std::atomic<InputDeviceNoticeHook> g_pNoticeHook{nullptr};

const SInterfaceTableEntry s_aInterfaces[] = {
    {ZInputDeviceManagerWindows::StaticTypeID(), 0},
    {ZInputDeviceManager::StaticTypeID(), 0},
    {IInputDeviceManager::StaticTypeID(), 0},
    {nullptr, 0},
};

} // namespace

InputDeviceNoticeHook ZInputDeviceManagerWindows::SetDeviceNoticeHook(InputDeviceNoticeHook hook) {
    return g_pNoticeHook.exchange(hook, std::memory_order_acq_rel);
}

ZVariantRef ZInputDeviceManagerWindows::GetTypedSelf() { return ZVariantRef(StaticTypeID(), this); }

void* ZInputDeviceManagerWindows::QueryInterface(TypeID type) { return QueryInterfaceTable(this, s_aInterfaces, type); }

ZGameControlVirtualWindows* ZInputDeviceManagerWindows::GetVirtualPad(int32_t index) const {
    return index >= 0 && uint32_t(index) < m_aVirtualPads.Size() ? m_aVirtualPads[uint32_t(index)] : nullptr;
}

ZInputDeviceManagerWindows::~ZInputDeviceManagerWindows() {
    // An enumeration job still running writes into the raw device manager: wait for it first.
    if (m_pRawDevices != nullptr && m_pRawDevices->GetJob() != 0) JqWaitJob(m_pRawDevices->GetJob());
    m_aVirtualPads.Clear();
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        ZInputDevice* device = m_apDevices[i];
        if (device == nullptr) continue;
        device->Close();
        // Keyboards and mice belong to the raw device manager.
        if (device->GetType() == eInputDevice_Keyboard || device->GetType() == eInputDevice_Mouse) m_apDevices[i] = nullptr;
    }
    DeleteObject(m_pRawDevices);
    m_pRawDevices = nullptr;
    m_pLastUsedDevice = nullptr;
    m_PadPresenceEvent.RemoveAllListeners();
    m_LastUsedDeviceEvent.RemoveAllListeners();
    if (m_bStartedLayer) platform::GetInputBackEnd()->Stop();
    // The base destructor deletes the virtual pads and the combo device.
}

void ZInputDeviceManagerWindows::SetWindowHandle(platform::WindowHandle window) {
    m_pWindow = window;
    for (int32_t i = 0; i < m_nDeviceCount; ++i) {
        if (auto* mouse = dynamic_cast<ZMouseDevice*>(m_apDevices[i])) mouse->SetWindowHandle(window);
    }
}

bool ZInputDeviceManagerWindows::Initialize(platform::WindowHandle window, bool background) {
    if (m_bInitialized) return true;
    m_bInitialized = true;
    m_pWindow = window;
    m_bBackground = background;
    SetInputMainThreadId(platform::GetCurrentThreadId());

    // A layer that cannot start leaves the game without physical devices; it still runs.
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    const bool wasStarted = layer->IsStarted();
    if (!layer->Start()) platform::DebugOutput("Input: the input devices cannot be read; the game runs without them\n");
    m_bStartedLayer = !wasStarted && layer->IsStarted();
    m_nLayerChanges = layer->GetDeviceChangeCount();

    m_pRawDevices = NewObject<ZRawDeviceManager>(window);
    if (m_pRawDevices != nullptr) {
        m_pRawDevices->SetNoticeListener(RawDeviceNotice(this, &ZInputDeviceManagerWindows::OnRawDeviceNotice));
        m_pRawDevices->StartControllerKits();
    }

    for (int32_t i = 0; i < kVirtualPadCount; ++i) {
        auto* pad = NewObject<ZGameControlVirtualWindows>();
        if (pad == nullptr) continue;
        pad->Activate();
        pad->Open(background);
        if (AddDevice(pad) < 0) {
            DeleteObject(pad);
            continue;
        }
        m_aVirtualPads.PushBack(pad);
    }
    m_pComboDevice = NewObject<ZVirtualControlWindows>();
    if (m_pComboDevice != nullptr && AddDevice(m_pComboDevice) < 0) {
        DeleteObject(m_pComboDevice);
        m_pComboDevice = nullptr;
    }

    if (m_pRawDevices != nullptr && m_pRawDevices->EnumerateAndApply(background)) {
        ++m_nEnumerations;
        SyncDevices();
    }
    if (m_pComboDevice != nullptr) {
        m_pComboDevice->Open(background);
        m_pComboDevice->Activate();
    }
    return true;
}

void ZInputDeviceManagerWindows::OnRawDeviceNotice(ZInputDevice* device, bool arrived) {
    if (InputDeviceNoticeHook hook = g_pNoticeHook.load(std::memory_order_acquire)) hook(*device, arrived);
}

// ---- per frame -------------------------------------------------------------------------------------

void ZInputDeviceManagerWindows::Update() {
    m_bLastUsedChanged = false;
    const int32_t before = CountUsablePads();

    // The layer takes the pads' state of this frame and tells whether devices came or went.
    platform::InputBackEnd* layer = platform::GetInputBackEnd();
    layer->Update();
    const uint32_t changes = layer->GetDeviceChangeCount();
    if (changes != m_nLayerChanges) {
        m_nLayerChanges = changes;
        NotifyDeviceChange();
    }

    if (m_bHotplugEnabled) CheckForDeviceChanges();
    RelinkVirtualPads();

    const int32_t after = CountUsablePads();
    m_bPadPresenceFlipped = (before > 0) != (after > 0);
    if (m_bPadPresenceFlipped) m_PadPresenceEvent.Invoke();
}

void ZInputDeviceManagerWindows::CheckForDeviceChanges() {
    if (m_pRawDevices == nullptr) return;
    // The probe's stored values are the enumeration job's to write: compare only while none runs.
    const bool changed = !m_bEnumerationPending && m_pRawDevices->ReadProbe() != m_pRawDevices->GetStoredProbe();
    if (changed) m_bChangeDetected.store(true, std::memory_order_release);
    if (!m_bChangeDetected.load(std::memory_order_acquire) && !m_bEnumerationPending) return;

    if (!m_bAsynchronous) {
        m_bChangeDetected.store(false, std::memory_order_release);
        if (m_pRawDevices->EnumerateAndApply(m_bBackground)) {
            ++m_nEnumerations;
            SyncDevices();
        }
        return;
    }
    if (!m_bEnumerationPending) {
        m_bChangeDetected.store(false, std::memory_order_release);
        if (!m_pRawDevices->HasInputLayer() || !JqIsFinished(m_pRawDevices->GetJob())) return;
        m_pRawDevices->GetDescriptors().Clear();
        ZRawDeviceManager* raw = m_pRawDevices;
        const uint64_t job = JqAdd([raw]() { raw->EnumerateDevices(); }, kEnumerationQueue, 1, 1, kJqJobDetached);
        if (job == 0) return;
        m_pRawDevices->SetJob(job);
        m_bEnumerationPending = true;
        return;
    }
    if (!JqIsFinished(m_pRawDevices->GetJob())) return;
    m_pRawDevices->SetJob(0);
    if (m_pRawDevices->IsEnumerationComplete()) {
        m_pRawDevices->ApplyEnumeration(m_bBackground);
        ++m_nEnumerations;
    }
    m_pRawDevices->GetDescriptors().Clear();
    m_bEnumerationPending = false;
    SyncDevices();
}

void ZInputDeviceManagerWindows::RelinkVirtualPads() {
    if (m_pRawDevices == nullptr) return;
    const TArray<ZGameControlDeviceWindows*>& controllers = m_pRawDevices->GetGameControllers();
    for (uint32_t i = 0; i < m_aVirtualPads.Size(); ++i) {
        ZGameControlDeviceWindows* target = nullptr;
        uint32_t active = 0;
        for (ZGameControlDeviceWindows* controller : controllers) {
            if (!controller->IsActive()) continue;
            if (active++ == i) {
                target = controller;
                break;
            }
        }
        ZGameControlVirtualWindows* pad = m_aVirtualPads[i];
        if (target == pad->GetLinkedPad()) continue;
        if (ZGameControlDeviceWindows* previous = pad->GetLinkedPad()) {
            previous->SetVibration(0, 0.0f);
            previous->SetVibration(1, 0.0f);
        }
        pad->SetLinkedPad(target);
        pad->SetProductGuid(target != nullptr ? target->GetProductGuid() : ZGameControlVirtualWindows::DefaultProductGuid());
        if (target != nullptr) target->Reset(true);
        pad->Reset(true);
    }
}

void ZInputDeviceManagerWindows::AttachComboDevices() {
    if (m_pComboDevice == nullptr || m_pRawDevices == nullptr) return;
    if (m_pComboDevice->GetKeyboard() == nullptr) {
        for (ZKeyboardWindows* keyboard : m_pRawDevices->GetKeyboards()) {
            if (!keyboard->IsActive()) continue;
            m_pComboDevice->SetKeyboard(keyboard);
            AddDevice(keyboard);
            break;
        }
    }
    if (m_pComboDevice->GetMouse() == nullptr) {
        for (ZMouseWindows* mouse : m_pRawDevices->GetMice()) {
            if (!mouse->IsActive()) continue;
            m_pComboDevice->SetMouse(mouse);
            AddDevice(mouse);
            break;
        }
    }
}

void ZInputDeviceManagerWindows::SyncDevices() {
    if (m_pRawDevices == nullptr || !m_pRawDevices->HasInputLayer()) return;
    const ZGuid previousProduct = m_aVirtualPads.IsEmpty() ? ZGuid() : m_aVirtualPads[0]->GetProductGuid();
    RelinkVirtualPads();
    AttachComboDevices();
    ZInputDevice* last = m_pLastUsedDevice;
    if (last == nullptr || !last->IsActive() || !IsUsablePad(last)) {
        ZInputDevice* choice = nullptr;
        for (int32_t i = 0; i < m_nDeviceCount && choice == nullptr; ++i)
            if (m_apDevices[i] != nullptr && m_apDevices[i]->IsActive() && IsUsablePad(m_apDevices[i])) choice = m_apDevices[i];
        for (int32_t i = 0; i < m_nDeviceCount && choice == nullptr; ++i)
            if (m_apDevices[i] != nullptr && m_apDevices[i]->IsActive()) choice = m_apDevices[i];
        if (choice != nullptr) {
            m_pLastUsedDevice = choice;
            m_bLastUsedChanged = true;
            m_LastUsedDeviceEvent.Invoke();
            return;
        }
    }
    if (!m_aVirtualPads.IsEmpty() && m_aVirtualPads[0]->GetProductGuid() != previousProduct) {
        m_bLastUsedChanged = true;
        m_LastUsedDeviceEvent.Invoke();
    }
}

bool ZInputDeviceManagerWindows::PollAll(bool blocked) {
    if (PollDevicesOfType(eInputDevice_Mouse, blocked) && PollDevicesOfType(eInputDevice_Keyboard, blocked))
        PollDevicesOfType(eInputDevice_GameController, blocked);
    return true;
}

void ZInputDeviceManagerWindows::UpdateLastUsedDevice() {
    if (ZInputDevice* device = FindDeviceWithInput(m_pLastUsedDevice)) ChangeLastUsedDevice(device);
}

const char* ZInputDeviceManagerWindows::GetClipboardText() {
    std::string text;
    if (!platform::GetClipboardText(text)) return nullptr;
    const size_t length = std::min(text.size(), size_t(kClipboardCapacity - 1));
    std::memcpy(m_szClipboard, text.data(), length);
    m_szClipboard[length] = '\0';
    return m_szClipboard;
}
