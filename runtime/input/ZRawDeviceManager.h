#pragma once
// ZRawDeviceManager: finds the physical input devices and owns their device objects. It lists
// the input layer's device instances, decides for each game controller which way serves it (a
// standard pad slot, the maker's pad records, the foot controller kit, or the generic joystick),
// adds a descriptor for the controllers of the running VR runtime, creates and opens one device
// per new instance, and keeps three lists: game controllers (in rank order), keyboards and mice.
//
// Device objects are never deleted while the game runs: an instance that goes deactivates its
// object, and the same instance (same identifier) coming back reactivates it with its new slot,
// handle or port. Keyboards and mice found by the first enumeration that finds any are kept for
// the whole run.
//
// Threads: EnumerateDevices (with ProbeControllers and IsXInputDeviceByWmi) may run on the
// enumeration job's thread and writes only the descriptor list, the cursors, the maker's pad
// handles and the probe values; everything else runs on the main thread, which reads what the
// job wrote only after it has seen the job finish.
#include <cstdint>

#include "platform/input/InputBackEnd.h"
#include "platform/window/Window.h"
#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/reflection/ZGuid.h"
#include "runtime/core/string/ZString.h"

class ZInputDevice;
class ZGameControlDeviceWindows;
class ZKeyboardWindows;
class ZMouseWindows;

enum ERawDeviceKind : int32_t {
    eRawDevice_Keyboard = 1,
    eRawDevice_Mouse = 2,
    eRawDevice_GameController = 3,
};

// One enumerated device instance.
struct SRawDeviceDescriptor {
    ZGuid m_Identifier;     // the instance GUID with its last eight bytes reversed; zero for VR
    ZGuid m_ProductGuid;    // PIDVID form
    ZGuid m_InstanceGuid;   // as the layer gives it
    ZString m_sProductName;
    ZString m_sInstanceName;
    int32_t m_nKind = 0;    // ERawDeviceKind
    int32_t m_nXInputSlot = -1;
    int32_t m_nSonyHandle = -1;
    int32_t m_nFootControllerPort = -1;
    bool m_bOculus = false;
    bool m_bOpenVR = false;
};

// What the hot-plug probe compares: per user of the maker's pads the connection count (-1 for
// none), the foot controllers, the first VR runtime's connected controller types and the second
// runtime's controllers.
struct SRawDeviceProbe {
    int32_t m_anSonyConnections[4] = {-1, -1, -1, -1};
    int32_t m_nFootControllers = 0;
    uint32_t m_nOculusControllers = 0;
    int32_t m_nOpenVRControllers = 0;
    bool operator==(const SRawDeviceProbe&) const = default;
};

// Called on the main thread for each device that came (true) or went (false).
using RawDeviceNotice = ZDelegate<void(ZInputDevice*, bool)>;

class ZRawDeviceManager {
public:
    static constexpr int32_t kSonyUsers = 4;
    static constexpr int32_t kXInputSlots = 4;

    explicit ZRawDeviceManager(platform::WindowHandle window);
    // Deletes every device of the lists and unloads the foot controller kit.
    virtual ~ZRawDeviceManager();
    ZRawDeviceManager(const ZRawDeviceManager&) = delete;
    ZRawDeviceManager& operator=(const ZRawDeviceManager&) = delete;

    // The controller kits at start-up: the maker's pad handles unused, the maker's pads available
    // when their records start, the foot controller kit (version 512) loaded and started when
    // there is one.
    void StartControllerKits();

    // Enumerates and applies on the calling thread. False without the input layer, while an
    // enumeration job still runs, or when the enumeration did not complete.
    bool EnumerateAndApply(bool background);
    // Fills the descriptor list and the probe values (the body of the enumeration job).
    void EnumerateDevices();
    // Brings the three lists in line with the descriptor list (main thread).
    void ApplyEnumeration(bool background);
    // Refreshes the standard pad slots and the maker's pad handles, and stores the probe values.
    void ProbeControllers();
    // The probe values as they are now, without opening or storing anything (main thread, while
    // no enumeration job runs).
    SRawDeviceProbe ReadProbe() const;
    const SRawDeviceProbe& GetStoredProbe() const { return m_Probe; }

    // Whether a vendor and product pair (product << 16 | vendor) belongs to a pad the hardware
    // survey marks as a standard pad ("IG_" in its device id).
    static bool IsXInputDeviceByWmi(uint32_t productAndVendor);
    // The device's instance GUID in identifier form; zero for null or a device of another type.
    static ZGuid GetDeviceInstanceGuid(const ZInputDevice* device);
    // Whether a new controller goes ahead of one already listed.
    static bool RanksAhead(const ZGameControlDeviceWindows& newcomer, const ZGameControlDeviceWindows& listed);

    // Forgets the once-per-process read of "DontUseDirectInputGamepads" (tests).
    static void ForgetApplicationOptions();

    // The input layer runs (no enumeration without it).
    bool HasInputLayer() const;
    const TArray<ZGameControlDeviceWindows*>& GetGameControllers() const { return m_aGameControllers; }
    const TArray<ZKeyboardWindows*>& GetKeyboards() const { return m_aKeyboards; }
    const TArray<ZMouseWindows*>& GetMice() const { return m_aMice; }
    TArray<SRawDeviceDescriptor>& GetDescriptors() { return m_aDescriptors; }
    bool IsEnumerationComplete() const { return m_bEnumerationComplete; }
    uint64_t GetJob() const { return m_nJob; }
    void SetJob(uint64_t job) { m_nJob = job; }
    bool IsSonyAvailable() const { return m_bSonyAvailable; }
    bool IsFootControllerKitAvailable() const { return m_bFootKitAvailable; }
    const int32_t* GetSonyHandles() const { return m_anSonyHandles; }
    void SetNoticeListener(const RawDeviceNotice& listener) { m_Notice = listener; }

private:
    // Classifies one instance of the layer and appends its descriptor (or skips it).
    void OnEnumDevice(const platform::SInputDeviceInstance& instance);
    void SyncDeviceList(int32_t kind, bool background);
    void CreateDevice(const SRawDeviceDescriptor& descriptor, bool background);
    void InsertController(ZGameControlDeviceWindows* controller);
    void Notify(ZInputDevice* device, bool arrived);

    platform::WindowHandle m_pWindow;
    uint64_t m_nJob = 0;
    TArray<SRawDeviceDescriptor> m_aDescriptors;
    bool m_bEnumerationComplete = false;
    TArray<ZGuid> m_aLastIdentifiers;
    TArray<ZGameControlDeviceWindows*> m_aGameControllers;
    TArray<ZKeyboardWindows*> m_aKeyboards;
    TArray<ZMouseWindows*> m_aMice;

    int32_t m_anSonyHandles[kSonyUsers] = {-1, -1, -1, -1};
    bool m_bSonyAvailable = false;
    bool m_bFootKitAvailable = false;
    int32_t m_nXInputCursor = 0;
    int32_t m_nSonyCursor = 0;
    SRawDeviceProbe m_Probe;
    RawDeviceNotice m_Notice;
};
