#pragma once
// Support for test and benchmark programs (header only): a page allocator straight over the
// platform's virtual memory, in 64 KiB granules, with no owner registry (RegisterOwner refuses,
// FindOwner finds nothing). Start-up installs the engine's own page allocators; a program that
// does not run start-up installs this one where pools and heaps need to reserve pages.
#include "platform/os/VirtualMemory.h"
#include "runtime/core/memory/IAllocator.h"

class ZPlainPageAllocator final : public IPageAllocator {
public:
    size_t GetPageSize() override { return 65536; }
    void* Reserve(size_t size, uint32_t) override { return platform::ReserveAddressSpace(size, 65536); }
    bool Release(void* base) override { return platform::ReleaseAddressSpace(base); }
    bool Commit(void* address, size_t size, uint32_t) override { return platform::CommitPages(address, size); }
    bool Decommit(void* address, size_t size) override { return platform::DecommitPages(address, size); }
    bool RegisterOwner(void*, size_t, IAllocator*) override { return false; }
    void UnregisterOwner(void*) override {}
    IAllocator* FindOwner(const void*) override { return nullptr; }
};
