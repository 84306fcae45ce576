#pragma once
// Files by UTF-8 path, with 64-bit sizes and positions.
//
// Reads and writes transfer everything asked for unless the end of the file or an error stops
// them. ReadAt and WriteAt work at a given position without moving the file position, so
// several threads may use them on one open file at once (the engine's overlapped reads).
#include <cstdint>

namespace platform {

enum class FileOpenMode {
    Read,         // an existing file, for reading
    ReadWrite,    // an existing file, for reading and writing
    CreateAlways, // created, or emptied when it exists; reading and writing
    CreateNew,    // created; fails when the path exists; reading and writing
    OpenAlways,   // opened with its contents, created when missing; reading and writing
};

enum class SeekOrigin {
    Begin,
    Current,
    End,
};

class File {
public:
    File() = default;
    ~File() { Close(); }
    File(File&& other) noexcept : m_descriptor(other.m_descriptor) { other.m_descriptor = -1; }
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens `path` (closing what this object held). Folders are refused. False on failure.
    bool Open(const char* path, FileOpenMode mode);
    // Closes the file; false when it was not open or the system reported a failed write-back.
    bool Close();
    bool IsOpen() const { return m_descriptor >= 0; }

    // Reads up to `size` bytes at the file position and advances it. Returns the number of bytes
    // read (less than `size` only at the end of the file), or -1 on failure.
    int64_t Read(void* buffer, uint64_t size);
    // Writes `size` bytes at the file position and advances it. Returns `size`, or -1 on failure
    // (some bytes may have been written).
    int64_t Write(const void* buffer, uint64_t size);

    // As Read and Write, at `offset` from the start, leaving the file position alone.
    int64_t ReadAt(void* buffer, uint64_t size, uint64_t offset);
    int64_t WriteAt(const void* buffer, uint64_t size, uint64_t offset);

    // Moves the file position; returns the new position, or -1 (position unchanged) when it
    // would be negative or the file is not open. Positions past the end are allowed; a write
    // there fills the gap with zeros.
    int64_t Seek(int64_t offset, SeekOrigin origin);
    int64_t GetPosition() const;
    // The file's size in bytes, or -1.
    int64_t GetSize() const;
    // Cuts or extends (with zeros) the file to `size` bytes; the position is not moved.
    bool SetSize(uint64_t size);
    // Writes the file's data through to the storage device.
    bool Flush();

private:
    int m_descriptor = -1;
};

} // namespace platform
