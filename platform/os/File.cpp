#include "platform/os/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace platform {
namespace {

// Single system calls transfer at most this much; larger requests loop.
constexpr uint64_t kMaxChunk = 1u << 30;

size_t Chunk(uint64_t left) { return static_cast<size_t>(left < kMaxChunk ? left : kMaxChunk); }

bool FitsOffset(uint64_t size, uint64_t offset) {
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX);
    return size <= limit && offset <= limit - size;
}

// What a call that moves no bytes means: the end of the file for a read, a failure for a write.
enum class EZeroTransfer { EndsRead, FailsWrite };

// Moves size bytes in calls of at most kMaxChunk: step(done, chunk) makes one system call for
// the bytes from done on and answers its result. An interrupted call is repeated. Answers the
// bytes moved (fewer than size only when a read reaches the end), or -1 when a call fails.
template <typename Step>
int64_t TransferAll(uint64_t size, EZeroTransfer zero, Step step) {
    uint64_t done = 0;
    while (done < size) {
        const ssize_t n = step(done, Chunk(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) {
            if (zero == EZeroTransfer::FailsWrite) return -1;
            break;
        }
        done += static_cast<uint64_t>(n);
    }
    return static_cast<int64_t>(done);
}

} // namespace

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_descriptor = other.m_descriptor;
        other.m_descriptor = -1;
    }
    return *this;
}

bool File::Open(const char* path, FileOpenMode mode) {
    Close();
    if (path == nullptr || path[0] == '\0') return false;
    int flags = O_CLOEXEC;
    switch (mode) {
    case FileOpenMode::Read: flags |= O_RDONLY; break;
    case FileOpenMode::ReadWrite: flags |= O_RDWR; break;
    case FileOpenMode::CreateAlways: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case FileOpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case FileOpenMode::OpenAlways: flags |= O_RDWR | O_CREAT; break;
    default: return false;
    }
    int fd;
    do {
        fd = open(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return false;
    }
    m_descriptor = fd;
    return true;
}

bool File::Close() {
    if (m_descriptor < 0) return false;
    // Linux releases the descriptor even when close reports an error; never retry it.
    const bool ok = close(m_descriptor) == 0;
    m_descriptor = -1;
    return ok;
}

int64_t File::Read(void* buffer, uint64_t size) {
    if (m_descriptor < 0 || (buffer == nullptr && size != 0) || size > INT64_MAX) return -1;
    return TransferAll(size, EZeroTransfer::EndsRead, [&](uint64_t done, size_t chunk) {
        return read(m_descriptor, static_cast<char*>(buffer) + done, chunk);
    });
}

int64_t File::Write(const void* buffer, uint64_t size) {
    if (m_descriptor < 0 || (buffer == nullptr && size != 0) || size > INT64_MAX) return -1;
    return TransferAll(size, EZeroTransfer::FailsWrite, [&](uint64_t done, size_t chunk) {
        return write(m_descriptor, static_cast<const char*>(buffer) + done, chunk);
    });
}

int64_t File::ReadAt(void* buffer, uint64_t size, uint64_t offset) {
    if (m_descriptor < 0 || (buffer == nullptr && size != 0) || !FitsOffset(size, offset)) return -1;
    return TransferAll(size, EZeroTransfer::EndsRead, [&](uint64_t done, size_t chunk) {
        return pread(m_descriptor, static_cast<char*>(buffer) + done, chunk, static_cast<off_t>(offset + done));
    });
}

int64_t File::WriteAt(const void* buffer, uint64_t size, uint64_t offset) {
    if (m_descriptor < 0 || (buffer == nullptr && size != 0) || !FitsOffset(size, offset)) return -1;
    return TransferAll(size, EZeroTransfer::FailsWrite, [&](uint64_t done, size_t chunk) {
        return pwrite(m_descriptor, static_cast<const char*>(buffer) + done, chunk, static_cast<off_t>(offset + done));
    });
}

int64_t File::Seek(int64_t offset, SeekOrigin origin) {
    if (m_descriptor < 0) return -1;
    int whence;
    switch (origin) {
    case SeekOrigin::Begin: whence = SEEK_SET; break;
    case SeekOrigin::Current: whence = SEEK_CUR; break;
    case SeekOrigin::End: whence = SEEK_END; break;
    default: return -1;
    }
    const off_t position = lseek(m_descriptor, static_cast<off_t>(offset), whence);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t File::GetPosition() const {
    if (m_descriptor < 0) return -1;
    const off_t position = lseek(m_descriptor, 0, SEEK_CUR);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int64_t File::GetSize() const {
    if (m_descriptor < 0) return -1;
    struct stat info;
    if (fstat(m_descriptor, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool File::SetSize(uint64_t size) {
    if (m_descriptor < 0 || size > INT64_MAX) return false;
    int result;
    do {
        result = ftruncate(m_descriptor, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool File::Flush() {
    if (m_descriptor < 0) return false;
    return fsync(m_descriptor) == 0;
}

} // namespace platform
