#include "runtime/resource/ZFileSystemDevice.h"

#include "runtime/resource/ZResourceTable.h"
#include "system/io/ZFileInputStream.h"

using Lock = platform::ScopedLock<platform::RecursiveMutex>;

ZFileSystemDevice::ZFileSystemDevice(SResourceIOStatistics* ioStatistics, ZResourceTable* table)
    : ZResourceDevice(ioStatistics), m_pTable(table) {
    StartWorker();
}

ZFileSystemDevice::~ZFileSystemDevice() {
    StopWorker();
    for (THashMap<int32_t, SOpenFile>& files : m_aOpenFiles) {
        for (auto& open : files) open.m_value.m_pStream->Release();
        files.Clear();
    }
    Lock guard(m_FileLock);
    for (IInputStream*& stream : m_aMountedFiles) {
        if (stream != nullptr) stream->Release();
        stream = nullptr;
    }
}

bool ZFileSystemDevice::MountFile(int32_t index, const ZString& path) {
    if (index < 0) return false;
    ZFileInputStream* stream = ZFileInputStream::Create(path);
    if (stream == nullptr || !stream->IsOpen()) {
        if (stream != nullptr) stream->Release();
        return false;
    }
    Lock guard(m_FileLock);
    while (m_aMountedFiles.Size() <= uint32_t(index)) m_aMountedFiles.PushBack(nullptr);
    if (m_aMountedFiles[uint32_t(index)] != nullptr) m_aMountedFiles[uint32_t(index)]->Release();
    m_aMountedFiles[uint32_t(index)] = stream;
    return true;
}

bool ZFileSystemDevice::UnmountFile(int32_t index) {
    if (index < 0) return false;
    Lock guard(m_FileLock);
    if (uint32_t(index) < m_aMountedFiles.Size() && m_aMountedFiles[uint32_t(index)] != nullptr) {
        m_aMountedFiles[uint32_t(index)]->Release();
        m_aMountedFiles[uint32_t(index)] = nullptr;
    }
    return true;
}

bool ZFileSystemDevice::ExecuteOpen(const SDeviceRequest& request) {
    const SDeviceOpenRecord& record = *static_cast<const SDeviceOpenRecord*>(request.m_pData);
    ZResourceTable* table = m_pTable != nullptr ? m_pTable : GetResourceTable();
    uint8_t slot = kNoPackageSlot;
    if (table != nullptr && record.m_ID.IsValid()) {
        const int32_t index = table->FindIndexLocked(record.m_ID);
        if (index >= 0) slot = table->GetEntry(index).m_nPackageSlot;
    }
    SOpenFile open{int32_t(request.m_nPriority), false, nullptr, 0};
    if (slot != kNoPackageSlot) {
        Lock guard(m_FileLock);
        if (slot >= m_aMountedFiles.Size() || m_aMountedFiles[slot] == nullptr) return false;
        open.m_pStream = m_aMountedFiles[slot];
        open.m_pStream->AddRef();
    } else {
        ZFileInputStream* stream = ZFileInputStream::Create(record.m_sPath);
        if (stream == nullptr) return false;
        if (!stream->IsOpen()) {
            stream->Release();
            return false;
        }
        open.m_pStream = stream;
        open.m_bOwned = true;
    }
    m_aOpenFiles[request.m_nHandle & 1].Insert(request.m_nHandle, open);
    return true;
}

bool ZFileSystemDevice::ExecuteClose(const SDeviceRequest& request) {
    SOpenFile* open = FindOpenFile(request.m_nHandle);
    if (open == nullptr) return false;
    open->m_pStream->Release();
    m_aOpenFiles[request.m_nHandle & 1].Erase(request.m_nHandle);
    return true;
}

int64_t ZFileSystemDevice::ExecuteRead(const SDeviceRequest& request) {
    SOpenFile* open = FindOpenFile(request.m_nHandle);
    if (open == nullptr || request.m_pData == nullptr || request.m_nOffset < 0 || request.m_nSize <= 0) return 0;
    // A shared package stream is always positioned: other handles move it.
    if (!open->m_bOwned || open->m_nPosition != request.m_nOffset) {
        if (open->m_pStream->Seek(request.m_nOffset, SEEK_ORIGIN_BEGIN) < 0) return 0;
    }
    int64_t bytes = open->m_pStream->Read(request.m_pData, request.m_nSize);
    if (bytes < 0) bytes = 0;
    open->m_nPosition = request.m_nOffset + bytes;
    return bytes;
}

int32_t ZFileSystemDevice::GetHandlePriority(int32_t handle) {
    const SOpenFile* open = FindOpenFile(handle);
    return open != nullptr ? open->m_nPriority : 0;
}
