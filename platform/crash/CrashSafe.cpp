#include "platform/crash/CrashSafe.h"

#include <elf.h>
#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace platform {

namespace {

// Process start in milliseconds of the boot clock; UINT64_MAX when unknown.
std::atomic<uint64_t> g_nProcessStartMs{UINT64_MAX};
// The pipe SafeReadMemory copies through (read end, write end); -1 until prepared.
std::atomic<int> g_aPipe[2] = {-1, -1};

// Reads the start time of the process (field 22 of /proc/self/stat, clock ticks since boot).
uint64_t ReadProcessStartMs() {
    const int fd = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return UINT64_MAX;
    char text[1024];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return UINT64_MAX;
    text[n] = '\0';
    // The command name (field 2) is in parentheses and may hold anything: count from the last ')'.
    const char* p = strrchr(text, ')');
    if (p == nullptr) return UINT64_MAX;
    ++p;
    // Field 3 follows; skip to field 22.
    for (int field = 3; field < 22; ++field) {
        while (*p == ' ') ++p;
        while (*p != ' ' && *p != '\0') ++p;
        if (*p == '\0') return UINT64_MAX;
    }
    while (*p == ' ') ++p;
    uint64_t ticks = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        ticks = ticks * 10 + static_cast<uint64_t>(*p - '0');
        ++p;
        any = true;
    }
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (!any || perSecond <= 0) return UINT64_MAX;
    return ticks * 1000u / static_cast<uint64_t>(perSecond);
}

bool EnsurePipe() {
    if (g_aPipe[0].load() >= 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    int expected = -1;
    if (!g_aPipe[0].compare_exchange_strong(expected, fds[0])) {
        close(fds[0]);
        close(fds[1]);
        return true;
    }
    g_aPipe[1].store(fds[1]);
    return true;
}

uint64_t ParseHex(const char*& p, const char* end) {
    uint64_t value = 0;
    while (p < end) {
        const char c = *p;
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        value = (value << 4) | digit;
        ++p;
    }
    return value;
}

void SkipField(const char*& p, const char* end) {
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
}

// Reads the ELF header and program headers of the file mapped at `base` and fills the module's
// size and build id. False when no ELF file starts there.
bool DescribeElfAt(uint64_t base, SLoadedModule& module) {
    Elf64_Ehdr header;
    if (!SafeReadMemory(reinterpret_cast<const void*>(base), &header, sizeof header)) return false;
    if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return false;
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum > 256) return false;

    uint64_t lowest = UINT64_MAX;
    uint64_t highest = 0;
    struct SNote {
        uint64_t vaddr, size, align;
    } notes[8];
    int32_t noteCount = 0;
    for (uint32_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph;
        const uint64_t at = base + header.e_phoff + uint64_t(i) * sizeof(Elf64_Phdr);
        if (!SafeReadMemory(reinterpret_cast<const void*>(at), &ph, sizeof ph)) return false;
        if (ph.p_type == PT_LOAD) {
            if (ph.p_vaddr < lowest) lowest = ph.p_vaddr;
            if (ph.p_vaddr + ph.p_memsz > highest) highest = ph.p_vaddr + ph.p_memsz;
        } else if (ph.p_type == PT_NOTE && noteCount < 8) {
            notes[noteCount++] = {ph.p_vaddr, ph.p_filesz, ph.p_align};
        }
    }
    if (lowest == UINT64_MAX) return false;
    const uint64_t pageMask = ~uint64_t(0xFFF);
    const uint64_t firstPage = lowest & pageMask;
    const uint64_t bias = base - firstPage;
    module.m_nImageSize = ((highest + 0xFFF) & pageMask) - firstPage;

    for (int32_t n = 0; n < noteCount && module.m_nBuildIdLength == 0; ++n) {
        unsigned char buffer[1024];
        const uint64_t size = notes[n].size < sizeof buffer ? notes[n].size : sizeof buffer;
        if (!SafeReadMemory(reinterpret_cast<const void*>(bias + notes[n].vaddr), buffer, size)) continue;
        const uint64_t align = notes[n].align == 8 ? 8 : 4;
        uint64_t offset = 0;
        while (offset + sizeof(Elf64_Nhdr) <= size) {
            Elf64_Nhdr note;
            memcpy(&note, buffer + offset, sizeof note);
            const uint64_t nameAt = offset + sizeof note;
            const uint64_t descAt = nameAt + ((note.n_namesz + align - 1) & ~(align - 1));
            const uint64_t next = descAt + ((note.n_descsz + align - 1) & ~(align - 1));
            if (descAt + note.n_descsz > size) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && memcmp(buffer + nameAt, "GNU", 4) == 0) {
                const uint32_t length = note.n_descsz < sizeof module.m_aBuildId ? note.n_descsz
                                                                                 : uint32_t(sizeof module.m_aBuildId);
                memcpy(module.m_aBuildId, buffer + descAt, length);
                module.m_nBuildIdLength = length;
                break;
            }
            offset = next;
        }
    }
    return true;
}

} // namespace

void PrepareCrashSafeHelpers() {
    if (g_nProcessStartMs.load() == UINT64_MAX) g_nProcessStartMs.store(ReadProcessStartMs());
    // The first stack walk loads the unwinder (and allocates): do it now, not in a handler.
    void* frames[4];
    (void)backtrace(frames, 4);
    (void)EnsurePipe();
}

ERecordFileState ReadRecordFileSafe(const char* path, void* out, size_t size, size_t* got) {
    *got = 0;
    struct stat info;
    if (path == nullptr || path[0] == '\0' || lstat(path, &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ERecordFileState::Missing : ERecordFileState::Unreadable;
    // Not blocking: a pipe at the path must not hold up the start-up that reads it.
    int fd;
    do {
        fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode) ? ERecordFileState::Unreadable
                                                               : ERecordFileState::NotAFile;
    }
    const bool examined = fstat(fd, &info) == 0;
    if (!examined || !S_ISREG(info.st_mode)) {
        close(fd);
        return examined ? ERecordFileState::NotAFile : ERecordFileState::Unreadable;
    }
    char* p = static_cast<char*>(out);
    bool ok = true;
    while (*got < size) {
        const ssize_t n = read(fd, p + *got, size - *got);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        *got += static_cast<size_t>(n);
    }
    close(fd);
    return ok ? ERecordFileState::Read : ERecordFileState::Unreadable;
}

bool WriteWholeFileSafe(const char* path, const void* data, size_t size) {
    int fd;
    do {
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    bool ok = true;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (close(fd) != 0) ok = false;
    return ok;
}

uint64_t GetProcessUptimeMs() {
    const uint64_t start = g_nProcessStartMs.load();
    if (start == UINT64_MAX) return UINT64_MAX;
    timespec now;
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) return UINT64_MAX;
    const uint64_t nowMs = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return nowMs >= start ? nowMs - start : 0;
}

__attribute__((noinline)) int32_t CaptureStackBackTrace(uint64_t startAddress, uint64_t* out, int32_t capacity) {
    if (capacity <= 0) return 0;
    constexpr int32_t kMaxFrames = 256;
    void* frames[kMaxFrames];
    const int32_t count = backtrace(frames, kMaxFrames);
    // Start at the fault's instruction when it is on the stack, else at the caller of this
    // function (the stack walker may add frames of its own before that).
    const uint64_t caller = reinterpret_cast<uint64_t>(__builtin_return_address(0));
    int32_t first = -1;
    for (int32_t pass = 0; pass < 2 && first < 0; ++pass) {
        const uint64_t wanted = pass == 0 ? startAddress : caller;
        if (wanted == 0) continue;
        for (int32_t i = 0; i < count; ++i) {
            if (reinterpret_cast<uint64_t>(frames[i]) == wanted) {
                first = i;
                break;
            }
        }
    }
    if (first < 0) first = count > 0 ? 1 : 0;
    int32_t written = 0;
    for (int32_t i = first; i < count && written < capacity; ++i) out[written++] = reinterpret_cast<uint64_t>(frames[i]);
    return written;
}

bool SafeReadMemory(const void* address, void* out, size_t size) {
    if (!EnsurePipe()) return false;
    const int readEnd = g_aPipe[0].load();
    const int writeEnd = g_aPipe[1].load();
    if (readEnd < 0 || writeEnd < 0) return false;
    const char* from = static_cast<const char*>(address);
    char* to = static_cast<char*>(out);
    // The kernel copies from our memory into the pipe and answers EFAULT for an address that is
    // not mapped or not readable, instead of raising a fault. The system call is made directly:
    // the C library's write may be wrapped by a sanitizer runtime that inspects the source
    // itself, which would fault on exactly the addresses this function exists to probe.
    while (size > 0) {
        const size_t chunk = size < 4096 ? size : 4096;
        const ssize_t written = static_cast<ssize_t>(syscall(SYS_write, writeEnd, from, chunk));
        if (written <= 0) {
            // Empty the pipe, so that a failed copy leaves nothing behind for the next one.
            char drain[256];
            while (read(readEnd, drain, sizeof drain) > 0) {
            }
            return false;
        }
        size_t got = 0;
        while (got < static_cast<size_t>(written)) {
            const ssize_t n = read(readEnd, to + got, static_cast<size_t>(written) - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        from += written;
        to += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int32_t EnumerateLoadedModules(LoadedModuleVisitor visitor, void* context) {
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;

    // Lines are gathered from 4 KiB reads; a line longer than the line buffer is skipped.
    static constexpr size_t kLineSize = 8192;
    char line[kLineSize];
    size_t lineLength = 0;
    bool skipping = false;
    char chunk[4096];
    int32_t visited = 0;
    bool stop = false;
    uint64_t lastBase = UINT64_MAX;

    auto handleLine = [&](const char* text, size_t length) {
        const char* p = text;
        const char* end = text + length;
        const uint64_t start = ParseHex(p, end);
        if (p >= end || *p != '-') return;
        ++p;
        (void)ParseHex(p, end);
        while (p < end && *p == ' ') ++p;
        const bool readable = p < end && *p == 'r';
        SkipField(p, end); // permissions
        const uint64_t offset = ParseHex(p, end);
        while (p < end && *p == ' ') ++p;
        SkipField(p, end); // device
        SkipField(p, end); // inode
        if (!readable || offset != 0 || p >= end || *p != '/' || start == lastBase) return;
        SLoadedModule module;
        if (!DescribeElfAt(start, module)) return;
        lastBase = start;
        // The path runs to the end of the line (it may hold blanks).
        line[length] = '\0';
        module.m_pPath = p;
        module.m_nBase = start;
        ++visited;
        if (!visitor(module, context)) stop = true;
    };

    while (!stop) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n && !stop; ++i) {
            const char c = chunk[i];
            if (c == '\n') {
                if (!skipping) handleLine(line, lineLength);
                lineLength = 0;
                skipping = false;
                continue;
            }
            if (skipping) continue;
            if (lineLength + 1 >= kLineSize) {
                skipping = true;
                continue;
            }
            line[lineLength++] = c;
        }
    }
    if (!stop && lineLength > 0 && !skipping) handleLine(line, lineLength);
    close(fd);
    return visited;
}

bool GetKernelVersion(uint32_t numbers[4]) {
    for (int i = 0; i < 4; ++i) numbers[i] = 0;
    struct utsname name;
    if (uname(&name) != 0) return false;
    const char* p = name.release;
    int32_t found = 0;
    while (*p != '\0' && found < 4) {
        if (*p >= '0' && *p <= '9') {
            uint64_t value = 0;
            while (*p >= '0' && *p <= '9') {
                value = value * 10 + static_cast<uint64_t>(*p - '0');
                if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
                ++p;
            }
            numbers[found++] = static_cast<uint32_t>(value);
        } else {
            ++p;
        }
    }
    return found > 0;
}

} // namespace platform
