#pragma once
// Address-space reservation and page commitment, the operating system's virtual-memory calls.
//
// A reservation is address space with no access; committing pages makes them readable and
// writable and they read as zero; decommitting gives their memory back, and a later commit of
// the same pages reads zeros again. A reservation is released by its base address alone.
#include <cstddef>

namespace platform {

// Size of a hardware page in bytes (4096 on x86-64 Linux).
size_t GetSystemPageSize();

// Reserves `size` bytes of address space (rounded up to whole pages). The base is aligned to
// `alignment` when it is a power of two larger than a page. Returns the base, or null.
void* ReserveAddressSpace(size_t size, size_t alignment = 0);

// Releases the whole reservation that starts at `base`. False when `base` starts no reservation.
bool ReleaseAddressSpace(void* base);

// Makes [address, address + size) readable and writable. Newly committed pages read as zero.
bool CommitPages(void* address, size_t size);

// Gives back the memory of [address, address + size) and makes it inaccessible again.
bool DecommitPages(void* address, size_t size);

} // namespace platform
