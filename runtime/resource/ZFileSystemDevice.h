#pragma once
// ZFileSystemDevice: the request-queue device over the engine's file input streams. It reads
// mounted package files (one shared stream per package index) and loose resource files (one stream
// of its own per handle). A handle of a resource whose table entry names a package index shares
// that package's stream; any other handle opens its path as a loose file. Handle limits: 112 for
// class 0, 300 for class 1.
//
// Opens of a resource whose package index names no mounted file fail as an unopenable loose file
// does.
#include <cstdint>

#include "runtime/core/containers/TArray.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/resource/ZResourceDevice.h"

class IInputStream;
class ZResourceTable;

class ZFileSystemDevice final : public ZResourceDevice {
public:
    static constexpr uint32_t kClass0HandleLimit = 112;
    static constexpr uint32_t kClass1HandleLimit = 300;

    // The table (the current one when null) tells which resources lie in packages. Starts the
    // worker.
    explicit ZFileSystemDevice(SResourceIOStatistics* ioStatistics, ZResourceTable* table = nullptr);
    // Stops the worker (carrying out what was queued), closes the handles still open and releases
    // the mounted streams.
    ~ZFileSystemDevice() override;

    bool MountFile(int32_t index, const ZString& path) override;
    bool UnmountFile(int32_t index) override;
    uint32_t GetHandleLimit(int32_t handleClass) override {
        return handleClass == 0 ? kClass0HandleLimit : kClass1HandleLimit;
    }

protected:
    bool ExecuteOpen(const SDeviceRequest& request) override;
    bool ExecuteClose(const SDeviceRequest& request) override;
    int64_t ExecuteRead(const SDeviceRequest& request) override;
    int32_t GetHandlePriority(int32_t handle) override;

private:
    struct SOpenFile {
        int32_t m_nPriority;
        bool m_bOwned;           // a loose file's own stream
        IInputStream* m_pStream; // counted
        int64_t m_nPosition;     // after this handle's last read on its own stream
    };

    SOpenFile* FindOpenFile(int32_t handle) { return m_aOpenFiles[handle & 1].FindValue(handle); }

    ZResourceTable* m_pTable;
    THashMap<int32_t, SOpenFile> m_aOpenFiles[2]; // worker only
    platform::RecursiveMutex m_FileLock;
    TArray<IInputStream*> m_aMountedFiles; // file lock; counted, null where nothing is mounted
};
