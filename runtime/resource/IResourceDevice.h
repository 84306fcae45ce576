#pragma once
// IResourceDevice: the lowest layer of resource input. It opens files, reads byte ranges from them
// on threads of its own and reports each read through a delegate. The resource streamer creates
// the one device of the process (ZResourceStreamer::GetDevice): the request-queue device
// (ZFileSystemDevice: packages and loose files, one worker thread) or the package-file device
// (ZOverlappedDevice: packages only, a read thread and a call-back thread).
//
// Handles: Open returns a 32-bit handle that names one opened resource until Close; -1 is no
// handle. A handle has a class (0: the resource streamer and texture streaming; 1: the resource
// input streams) with its own limit of open handles and its own count, and a priority (0-255,
// higher first) that orders its reads.
//
// Reads: Read queues a read of size bytes at offset into buffer; the done delegate is later
// called as (handle, buffer, offset, bytes read) on a device thread. The count is the number of
// bytes really read: a short read (end of file, an error) reports fewer than asked and fires the
// read-error event. Cancel withdraws the handle's reads: each withdrawn read gets its cancel
// delegate instead, and once Cancel has returned no call-back of the handle's reads runs any
// more (a call-back already running when Cancel began has finished).
#include <cstdint>

#include "platform/os/RecursiveMutex.h"
#include "runtime/core/containers/ZDelegate.h"
#include "runtime/core/containers/ZEvent.h"
#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZRuntimeResourceID.h"

// (handle, buffer, offset, bytes read)
using ZResourceReadDoneDelegate = ZDelegate<void(int32_t, void*, int64_t, int64_t)>;
// (handle)
using ZResourceReadCancelDelegate = ZDelegate<void(int32_t)>;
using ZResourceDeviceListener = ZDelegate<void()>;

// An event without arguments whose listeners may be added, removed and called on any thread: the
// devices raise theirs on their own threads. Listeners run under its lock, and may add or remove
// listeners of the same event.
class ZResourceDeviceEvent {
public:
    void AddListener(const ZResourceDeviceListener& listener) {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
        m_Event.AddListener(listener);
    }
    void RemoveListener(const ZResourceDeviceListener& listener) {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
        m_Event.RemoveListener(listener);
    }
    void Invoke() {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
        m_Event.Invoke();
    }
    uint32_t GetListenerCount() {
        platform::ScopedLock<platform::RecursiveMutex> guard(m_Lock);
        return m_Event.GetListenerCount();
    }

private:
    platform::RecursiveMutex m_Lock;
    ZEvent<void()> m_Event;
};

class IResourceDevice {
public:
    virtual ~IResourceDevice() = default;

    // Mounts the package file at the package index (0-254) so that handles of its resources read
    // from it; false for a negative index or a file that does not open.
    virtual bool MountFile(int32_t index, const ZString& path) = 0;
    // Gives the index's file back (handles that still read from it keep it open until closed).
    virtual bool UnmountFile(int32_t index) = 0;
    // A handle for the resource (its file path and id), or -1 when the device cannot read it.
    virtual int32_t Open(const ZString& path, uint32_t priority, int32_t handleClass, const ZRuntimeResourceID* id) = 0;
    virtual void Close(int32_t handle) = 0;
    virtual void Read(int32_t handle, void* buffer, int64_t offset, int64_t size, const ZResourceReadDoneDelegate& done,
                      const ZResourceReadCancelDelegate& cancel) = 0;
    virtual void Cancel(int32_t handle) = 0;
    virtual uint32_t GetHandleLimit(int32_t handleClass) = 0;
    // Handles of the class from Open until their close has been carried out (or their open failed).
    virtual uint32_t GetOpenHandleCount(int32_t handleClass) = 0;
    virtual bool CanOpen(int32_t handleClass) = 0;
    // Listeners are called whenever an open handle is given back (a slot below the limit is free).
    virtual void AddHandleListener(const ZResourceDeviceListener& listener) = 0;
    virtual void RemoveHandleListener(const ZResourceDeviceListener& listener) = 0;
    // Raised after a read that returned fewer bytes than asked, and after a failed open.
    virtual ZResourceDeviceEvent& GetReadErrorEvent() = 0;
    // Once per frame from the resource manager's main-loop update.
    virtual void UpdateStatistics() = 0;
};
