#include "runtime/resource/IResourceInstaller.h"

#include "runtime/core/memory/MemoryManager.h"
#include "runtime/resource/ZResourceReader.h"

SResourcePending::SResourcePending(const ZResourcePtr& resource, ZResourceReader* reader)
    : m_pResource(resource), m_pReader(reader) {
    if (m_pReader != nullptr) m_pReader->AddRef();
}

SResourcePending::SResourcePending(const SResourcePending& other)
    : m_pResource(other.m_pResource), m_pReader(other.m_pReader) {
    if (m_pReader != nullptr) m_pReader->AddRef();
}

SResourcePending& SResourcePending::operator=(const SResourcePending& other) {
    if (this == &other) return *this;
    m_pResource = other.m_pResource;
    if (other.m_pReader != nullptr) other.m_pReader->AddRef();
    if (m_pReader != nullptr) m_pReader->Release();
    m_pReader = other.m_pReader;
    return *this;
}

SResourcePending& SResourcePending::operator=(SResourcePending&& other) noexcept {
    if (this == &other) return *this;
    m_pResource.MoveAssign(other.m_pResource);
    if (m_pReader != nullptr) m_pReader->Release();
    m_pReader = std::exchange(other.m_pReader, nullptr);
    return *this;
}

SResourcePending::~SResourcePending() {
    if (m_pReader != nullptr) m_pReader->Release();
}

void IResourceInstaller::ReleaseResource(const ZRuntimeResourceID&, void* object, uint32_t) { MemFreeAnyChecked(object); }

void* IResourceInstaller::AllocateResourceMemory(uint32_t size) { return MemAllocAligned(size != 0 ? size : 1, 16); }

void IResourceInstaller::OnResourceUnreferenced(int32_t, void*, uint32_t) {}
