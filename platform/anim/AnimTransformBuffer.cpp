#include "platform/anim/AnimTransformBuffer.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/anim/AnimMemory.h"

namespace platform {
namespace {

constexpr uint32_t kChunkBuffers = 8;
constexpr size_t kHeaderBytes = 64;
static_assert(sizeof(AnimTransformBuffer) <= kHeaderBytes);

struct SChunk {
    SChunk* m_pNext;
    uint8_t* m_pBlocks; // kChunkBuffers blocks of the pool's size
};

// A free block keeps the next free block of its pool in its first word.
struct SFreeBlock {
    SFreeBlock* m_pNext;
};

struct SPool {
    SPool* m_pNext;
    size_t m_nBlockSize;
    uint32_t m_nChannelCount;
    uint32_t m_nFloatCount;
    SChunk* m_pChunks;
    SFreeBlock* m_pFree;
};

std::mutex g_Lock;
SPool* g_pPools = nullptr;
std::atomic<uint64_t> g_nBytesHandedOut{0};
std::atomic<int64_t> g_nInUse{0};

SPool* FindPool(size_t blockSize, uint32_t channels, uint32_t floats) {
    for (SPool* p = g_pPools; p != nullptr; p = p->m_pNext) {
        if (p->m_nBlockSize == blockSize && p->m_nChannelCount == channels && p->m_nFloatCount == floats) return p;
    }
    return nullptr;
}

bool AddChunk(SPool* pool) {
    auto* chunk = static_cast<SChunk*>(AnimAllocate(sizeof(SChunk)));
    if (chunk == nullptr) return false;
    chunk->m_pBlocks = static_cast<uint8_t*>(AnimAllocateAligned(pool->m_nBlockSize * kChunkBuffers, 128));
    if (chunk->m_pBlocks == nullptr) {
        AnimFree(chunk);
        return false;
    }
    chunk->m_pNext = pool->m_pChunks;
    pool->m_pChunks = chunk;
    for (uint32_t i = kChunkBuffers; i-- > 0;) {
        auto* free = reinterpret_cast<SFreeBlock*>(chunk->m_pBlocks + i * pool->m_nBlockSize);
        free->m_pNext = pool->m_pFree;
        pool->m_pFree = free;
    }
    return true;
}

uint8_t* TakeBlock(SPool* pool) {
    SFreeBlock* free = pool->m_pFree;
    if (free == nullptr) return nullptr;
    pool->m_pFree = free->m_pNext;
    return reinterpret_cast<uint8_t*>(free);
}

} // namespace

size_t AnimTransformBufferBlockSize(uint32_t channelCount, uint32_t floatCount) {
    const size_t n = channelCount, b = floatCount;
    return ((8 * n + b) * 4 + ((4 * n + 116) & ~size_t(15)) + 127) & ~size_t(127);
}

void AnimTransformBuffer::Clear() {
    for (uint32_t i = 0; i < m_nChannelCount; ++i) {
        m_pTranslations[i] = kAnimVecZero;
        m_pRotations[i] = kAnimQuatIdentity;
        m_pWeights[i] = 0.0f;
    }
    if (m_nFloatCount != 0) std::memset(m_pFloats, 0, m_nFloatCount * sizeof(float));
    m_nFlags = 0;
}

void AnimTransformBuffer::CopyFrom(const AnimTransformBuffer& other) {
    const uint32_t n = m_nChannelCount < other.m_nChannelCount ? m_nChannelCount : other.m_nChannelCount;
    std::memcpy(m_pTranslations, other.m_pTranslations, n * sizeof(AnimVec4));
    std::memcpy(m_pRotations, other.m_pRotations, n * sizeof(AnimVec4));
    std::memcpy(m_pWeights, other.m_pWeights, n * sizeof(float));
    const uint32_t f = m_nFloatCount < other.m_nFloatCount ? m_nFloatCount : other.m_nFloatCount;
    if (f != 0) std::memcpy(m_pFloats, other.m_pFloats, f * sizeof(float));
    m_nFlags = other.m_nFlags;
}

AnimTransformBuffer* AnimAcquireTransformBuffer(uint32_t channelCount, uint32_t floatCount) {
    const size_t blockSize = AnimTransformBufferBlockSize(channelCount, floatCount);
    uint8_t* block = nullptr;
    SPool* pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        pool = FindPool(blockSize, channelCount, floatCount);
        if (pool == nullptr) {
            pool = static_cast<SPool*>(AnimAllocateAligned(sizeof(SPool), 16));
            if (pool == nullptr) return nullptr;
            *pool = SPool{g_pPools, blockSize, channelCount, floatCount, nullptr, nullptr};
            g_pPools = pool;
        }
        block = TakeBlock(pool);
        if (block == nullptr && AddChunk(pool)) block = TakeBlock(pool);
        if (block == nullptr) return nullptr;
    }
    g_nBytesHandedOut.fetch_add(blockSize, std::memory_order_relaxed);
    g_nInUse.fetch_add(1, std::memory_order_relaxed);
    auto* buffer = new (block) AnimTransformBuffer;
    buffer->m_nChannelCount = channelCount;
    buffer->m_nFloatCount = floatCount;
    buffer->m_nBlockSize = uint32_t(blockSize);
    buffer->m_nFlags = 0;
    uint8_t* p = block + kHeaderBytes;
    buffer->m_pTranslations = reinterpret_cast<AnimVec4*>(p);
    p += size_t(channelCount) * sizeof(AnimVec4);
    buffer->m_pRotations = reinterpret_cast<AnimVec4*>(p);
    p += size_t(channelCount) * sizeof(AnimVec4);
    buffer->m_pWeights = reinterpret_cast<float*>(p);
    p += size_t(channelCount) * sizeof(float);
    buffer->m_pFloats = reinterpret_cast<float*>(p);
    buffer->m_pPool = pool;
    buffer->Clear();
    return buffer;
}

void AnimReleaseTransformBuffer(AnimTransformBuffer* buffer) {
    if (buffer == nullptr) return;
    auto* pool = static_cast<SPool*>(buffer->m_pPool);
    auto* free = reinterpret_cast<SFreeBlock*>(buffer);
    std::lock_guard<std::mutex> lock(g_Lock);
    free->m_pNext = pool->m_pFree;
    pool->m_pFree = free;
    g_nInUse.fetch_sub(1, std::memory_order_relaxed);
}

uint64_t AnimTransformBufferBytesHandedOut() { return g_nBytesHandedOut.load(std::memory_order_relaxed); }
int64_t AnimTransformBuffersInUse() { return g_nInUse.load(std::memory_order_relaxed); }

bool AnimReleaseBufferPools() {
    std::lock_guard<std::mutex> lock(g_Lock);
    if (g_nInUse.load(std::memory_order_relaxed) != 0) return false;
    while (g_pPools != nullptr) {
        SPool* pool = g_pPools;
        g_pPools = pool->m_pNext;
        while (pool->m_pChunks != nullptr) {
            SChunk* c = pool->m_pChunks;
            pool->m_pChunks = c->m_pNext;
            AnimFree(c->m_pBlocks);
            AnimFree(c);
        }
        AnimFree(pool);
    }
    return true;
}

} // namespace platform
