#include "application/survey/DisplaySurvey.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "application/survey/HardwareSurvey.h"
#include "platform/survey/DisplayDevices.h"

namespace {

ZString Text(const std::string& text) { return ZString::FromBytes(text.data(), uint32_t(text.size())); }

ZString Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%x", value);
    return ZString::FromCString(text);
}

} // namespace

bool ReadEdidIntoRecord(const uint8_t* edid, uint32_t size, SMonitorRecord& record, SDisplaySurvey& display) {
    if (edid == nullptr || size < 128) {
        char message[64];
        snprintf(message, sizeof message, "EDID wrong size: %u", size);
        display.m_sError = ZString::FromCString(message);
        return false;
    }
    record.m_nWidthCm = edid[21] != 0 && edid[21] != 255 ? edid[21] : 0;
    record.m_nHeightCm = edid[22] != 0 && edid[22] != 255 ? edid[22] : 0;
    record.m_nNativeWidth = edid[56] + 256 * (edid[58] >> 4);
    record.m_nNativeHeight = edid[59] + 256 * (edid[61] >> 4);
    platform::SEdidIdentity identity;
    if (platform::ReadEdidIdentity(edid, size, &identity)) {
        record.m_sManufacturerCode = Text(identity.m_sManufacturerCode);
        record.m_sProductCode = Text(identity.m_sProductCode);
    }
    return true;
}

bool capture_monitor_edids(SDisplaySurvey& display) {
    std::vector<platform::SDrmConnector> connectors;
    const int32_t error = platform::ListDrmConnectors(&connectors, GetHardwareSurveyRoot());
    if (error != 0) {
        char message[96];
        snprintf(message, sizeof message, "Listing the display connectors failed with error code: %d", error);
        display.m_sError = ZString::FromCString(message);
        return false;
    }
    for (const platform::SDrmConnector& connector : connectors) {
        if (!connector.m_bConnected) continue;
        SMonitorRecord record;
        record.m_sInterfacePath = Text(connector.m_sName);
        // A failed EDID read is recorded in the message only; the monitor stays listed.
        (void)ReadEdidIntoRecord(connector.m_aEdid.data(), uint32_t(connector.m_aEdid.size()), record, display);
        display.m_aEdidMonitors.PushBack(std::move(record));
    }
    return true;
}

bool capture_display_settings(SDisplaySurvey& display) {
    std::vector<platform::SDesktopDisplay> monitors;
    std::string reason;
    if (!platform::ListDesktopDisplays(&monitors, &reason, GetHardwareSurveyRoot())) {
        display.m_sError = "Listing the desktop's monitors failed: "_zs + Text(reason);
        return false;
    }
    bool result = true;
    for (const platform::SDesktopDisplay& monitor : monitors) {
        SMonitorRecord record;
        record.m_nCurrentWidth = monitor.m_nWidth;
        record.m_nCurrentHeight = monitor.m_nHeight;
        if (monitor.m_bHasMode) {
            record.m_nRefreshRate = monitor.m_nRefreshRate;
            record.m_nModeWidth = monitor.m_nModeWidth;
            record.m_nModeHeight = monitor.m_nModeHeight;
        } else {
            display.m_sError = "The current display mode of \""_zs + Text(monitor.m_sName) + "\" is unknown";
            result = false;
        }

        const SMonitorRecord* match = nullptr;
        const ZString connector = Text(monitor.m_sConnector);
        for (uint32_t i = 0; i < display.m_aEdidMonitors.Size() && !connector.IsEmpty(); ++i) {
            if (display.m_aEdidMonitors[i].m_sInterfacePath.CompareNoCase(connector) == 0) {
                match = &display.m_aEdidMonitors[i];
                break;
            }
        }
        if (match != nullptr) {
            record.m_sInterfacePath = match->m_sInterfacePath;
            record.m_nWidthCm = match->m_nWidthCm;
            record.m_nHeightCm = match->m_nHeightCm;
            record.m_nNativeWidth = match->m_nNativeWidth;
            record.m_nNativeHeight = match->m_nNativeHeight;
            record.m_sManufacturerCode = match->m_sManufacturerCode;
            record.m_sProductCode = match->m_sProductCode;
            record.m_sDeviceName = Text(monitor.m_sName);
            if (record.m_nWidthCm != 0 && record.m_nCurrentWidth != 0) {
                const double w = record.m_nWidthCm;
                const double h = record.m_nHeightCm;
                record.m_nDiagonalInches = int32_t(std::round(std::sqrt((w * w + h * h) * 0.15500031000061998)));
                // An image without a height has no aspect ratio: it stays 0.
                if (h != 0.0) record.m_fAspectRatio = std::round(w / h * 100.0) * 0.01;
                const int32_t longer = record.m_nCurrentWidth > record.m_nCurrentHeight ? record.m_nCurrentWidth
                                                                                        : record.m_nCurrentHeight;
                record.m_nDpi = int32_t(std::round(longer * 2.54 / w));
            }
        }
        display.m_aDisplays.PushBack(std::move(record));
    }
    return result;
}

bool capture_gpu_adapters(SGpuSurvey& gpus) {
    std::vector<platform::SGpuDevice> devices;
    const int32_t error = platform::ListGpuDevices(&devices, GetHardwareSurveyRoot());
    if (error != 0) {
        char message[96];
        snprintf(message, sizeof message, "Listing the graphics adapters failed with error code: %d", error);
        gpus.m_sError = ZString::FromCString(message);
        return false;
    }
    int32_t nvidia = 0;
    int32_t amd = 0;
    for (const platform::SGpuDevice& device : devices) {
        SGpuAdapterRecord record;
        record.m_sVendorId = Hex(device.m_nVendorId);
        record.m_sDeviceId = Hex(device.m_nDeviceId);
        record.m_sSubsysId = Hex(uint32_t(device.m_nSubsystemDeviceId) << 16 | device.m_nSubsystemVendorId);
        record.m_fVramMiB = double(device.m_nDedicatedMemoryBytes) * (1.0 / 1048576.0);
        record.m_sName = Text(device.m_sName);
        switch (device.m_nVendorId) {
        case 0x10DE:
            record.m_bIsNvidia = true;
            record.m_sManufacturer = "Nvidia"_zs;
            record.m_nNvidiaIndex = nvidia++;
            break;
        case 0x1002:
            record.m_bIsAmd = true;
            record.m_sManufacturer = "AMD"_zs;
            record.m_nAmdIndex = amd++;
            break;
        case 0x8086: record.m_sManufacturer = "Intel"_zs; break;
        default: record.m_sManufacturer = "Unknown"_zs; break;
        }
        gpus.m_aAdapters.PushBack(std::move(record));
    }
    return true;
}

bool capture_nvidia_info(SGpuSurvey&, int32_t, uint32_t, TArray<SMonitorRecord>&) {
    // The vendor's driver interface does not exist on this platform: nothing to add.
    return false;
}

bool capture_amd_info(SGpuSurvey&, int32_t, uint32_t, TArray<SMonitorRecord>&) {
    // The vendor's driver interface does not exist on this platform: nothing to add.
    return false;
}
