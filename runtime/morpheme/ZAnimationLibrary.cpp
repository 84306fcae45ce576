#include "runtime/morpheme/ZAnimationLibrary.h"

#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "platform/anim/AnimMemory.h"
#include "platform/anim/AnimRigDef.h"
#include "runtime/core/memory/MemoryManager.h"

namespace {

constexpr uint32_t kInitialCommandBytes = 512;

uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

} // namespace

// ---- the pool ----------------------------------------------------------------------------------

void ZLibraryBufferPool::ReleasePages() {
    for (uint8_t* page : m_aPages) platform::AnimFree(page);
    m_aPages.Clear();
    m_aHandedOut.Clear();
    m_nCount = 0;
}

void ZLibraryBufferPool::Configure(uint32_t pageBytes, uint32_t channels) {
    ReleasePages();
    m_nChannels = channels;
    m_nBufferSize = uint32_t(platform::AnimTransformBufferBlockSize(channels, 0));
    m_nPageBytes = pageBytes > m_nBufferSize ? pageBytes : m_nBufferSize;
    m_nBuffersPerPage = m_nPageBytes / m_nBufferSize;
    m_nCount = 0;
    AddPage();
}

bool ZLibraryBufferPool::AddPage() {
    auto* page = static_cast<uint8_t*>(platform::AnimAllocateAligned(size_t(m_nBuffersPerPage) * m_nBufferSize, 128));
    if (page == nullptr) return false;
    for (uint32_t i = 0; i < m_nBuffersPerPage; ++i) platform::AnimInitTransformBuffer(page + size_t(i) * m_nBufferSize, m_nChannels, 0);
    m_aPages.PushBack(page);
    return true;
}

uint16_t ZLibraryBufferPool::Take() {
    if (m_nBuffersPerPage == 0 || m_nCount >= ZAnimationLibrary::kNone) return ZAnimationLibrary::kNone;
    const uint32_t index = m_nCount;
    const uint32_t page = index / m_nBuffersPerPage;
    if (page >= m_aPages.Size() && !AddPage()) return ZAnimationLibrary::kNone;
    uint8_t* block = m_aPages[page] + size_t(index % m_nBuffersPerPage) * m_nBufferSize;
    m_aHandedOut.PushBack(reinterpret_cast<platform::AnimTransformBuffer*>(block));
    ++m_nCount;
    return uint16_t(index);
}

void ZLibraryBufferPool::Shrink() {
    const uint32_t needed = m_nBuffersPerPage == 0 ? 0 : (m_nCount + m_nBuffersPerPage - 1) / m_nBuffersPerPage;
    const uint32_t keep = needed > 1 ? needed : 1;
    while (m_aPages.Size() > keep) {
        platform::AnimFree(m_aPages.Back());
        m_aPages.PopBack();
    }
    m_nCount = 0;
    m_aHandedOut.Resize(0);
}

// ---- the library --------------------------------------------------------------------------------

ZAnimationLibrary::ZAnimationLibrary(const SEntityConstructionArgs& args) : ZEntityImpl(args) {
    m_pCommands = static_cast<uint8_t*>(platform::AnimAllocateAligned(kInitialCommandBytes, 128));
    if (m_pCommands != nullptr) {
        std::memset(m_pCommands, 0xFF, kInitialCommandBytes);
        m_nCommandCapacity = kInitialCommandBytes;
    }
    m_aOutputValues.Reserve(350);
}

ZAnimationLibrary::~ZAnimationLibrary() {
    ReleaseBuilt();
    platform::AnimFree(m_pCommands);
    m_rigResourceID.Release();
}

void* ZAnimationLibrary::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimationLibrary>()) return this;
    return ZEntityImpl::QueryInterface(type);
}

void ZAnimationLibrary::Deinit() {
    MarkBaseHookCalled();
    ReleaseBuilt();
}

const platform::AnimRigDef* ZAnimationLibrary::GetRig() const {
    const SAnimationRigResource* rig = m_rigResourceID.IsValid() ? m_rigResourceID.GetRawPointer() : nullptr;
    return rig != nullptr ? rig->m_pRigDef : nullptr;
}

platform::AnimTransformBuffer* ZAnimationLibrary::GetSamplingBuffer(uint16_t index) const {
    return index < m_aSamplingBuffers.Size() ? m_aSamplingBuffers[index] : nullptr;
}

template <typename F>
void ZAnimationLibrary::ForEachClip(F&& f) const {
    for (const TEntityRef<ZAnimationClipEntity>& clip : m_animationClips) f(clip.GetRawPointer());
    for (const TEntityRef<ZAnimationClipEntity>& clip : m_partialAnimationClips) f(clip.GetRawPointer());
    for (const TEntityRef<ZTransitionClipEntity>& clip : m_transitionClips) f(static_cast<ZAnimationClipEntity*>(clip.GetRawPointer()));
    for (const SRuntimeClip& clip : m_aRuntimeClips) f(clip.m_pClip);
}

uint32_t ZAnimationLibrary::GetClipCount() const {
    return m_animationClips.Size() + m_partialAnimationClips.Size() + m_transitionClips.Size() + m_aRuntimeClips.Size();
}

uint16_t ZAnimationLibrary::GetClipIndex(const ZAnimationClipEntity* clip) const {
    uint32_t index = 0, found = kNone;
    ForEachClip([&](const ZAnimationClipEntity* each) {
        if (found == kNone && each == clip && clip != nullptr) found = index;
        ++index;
    });
    return uint16_t(found);
}

uint16_t ZAnimationLibrary::GetRuntimeClipIndex(const ZAnimationClipEntity* clip) const {
    const uint32_t first = m_animationClips.Size() + m_partialAnimationClips.Size() + m_transitionClips.Size();
    for (uint32_t i = 0; i < m_aRuntimeClips.Size(); ++i) {
        if (m_aRuntimeClips[i].m_pClip == clip && first + i < kNone) return uint16_t(first + i);
    }
    return kNone;
}

bool ZAnimationLibrary::IsReady() {
    if (m_bReady) return true;
    if (GetRig() == nullptr) return false;
    bool ready = true;
    auto installed = [&ready](const ZAnimationClipEntity* clip) {
        if (clip == nullptr || clip->GetSource() == nullptr) ready = false;
    };
    for (const TEntityRef<ZAnimationClipEntity>& clip : m_animationClips) installed(clip.GetRawPointer());
    for (const TEntityRef<ZTransitionClipEntity>& clip : m_transitionClips) installed(clip.GetRawPointer());
    for (const TEntityRef<ZAnimationClipEntity>& clip : m_partialAnimationClips) installed(clip.GetRawPointer());
    if (!ready) return false;
    Build();
    return true;
}

void ZAnimationLibrary::Build() {
    if (m_bReady) return;
    const platform::AnimRigDef* rig = GetRig();
    const uint32_t channels = rig != nullptr ? rig->GetChannelCount() : 0;
    const uint32_t n = GetClipCount();
    m_nStaticClips = int32_t(n - m_aRuntimeClips.Size());
    m_aClipTable.Resize(0);
    m_aClipTable.Reserve(n);
    int32_t frames = 0;
    uint32_t index = 0;
    ForEachClip([&](ZAnimationClipEntity* clip) {
        int32_t count = 0;
        if (clip != nullptr) {
            clip->m_nLibraryIndex = int32_t(index);
            count = int32_t(std::floor(clip->m_fFrameRate * clip->m_fDuration + 0.5f)) + 1;
        }
        m_aClipTable.PushBack(SLibraryClip{clip, uint16_t(index), count, 0.0f, frames});
        frames += count;
        ++index;
    });
    Compile();
    FreeSamplingBuffers();
    const uint32_t buffers = m_maxSamplingBuffers;
    const size_t size = platform::AnimTransformBufferBlockSize(channels, 0);
    if (buffers != 0 && channels != 0) {
        m_pSamplingBlock = static_cast<uint8_t*>(platform::AnimAllocateAligned(size * buffers, 128));
        if (m_pSamplingBlock != nullptr) {
            for (uint32_t i = 0; i < buffers; ++i) {
                m_aSamplingBuffers.PushBack(platform::AnimInitTransformBuffer(m_pSamplingBlock + size * i, channels, 0));
            }
        }
    }
    m_Pool.Configure(m_pageKiloByteSize * 1024, channels);
    m_nSamplingBuffersUsed = 0;
    m_bReady = true;
}

void ZAnimationLibrary::UseSamplingBuffers() {
    if (m_pSamplingBlock == nullptr && m_maxSamplingBuffers != 0 && m_bReady) {
        const platform::AnimRigDef* rig = GetRig();
        const uint32_t channels = rig != nullptr ? rig->GetChannelCount() : 0;
        const size_t size = platform::AnimTransformBufferBlockSize(channels, 0);
        m_pSamplingBlock = static_cast<uint8_t*>(platform::AnimAllocateAligned(size * m_maxSamplingBuffers, 128));
        for (uint32_t i = 0; m_pSamplingBlock != nullptr && i < m_maxSamplingBuffers; ++i) {
            m_aSamplingBuffers.PushBack(platform::AnimInitTransformBuffer(m_pSamplingBlock + size * i, channels, 0));
        }
    }
    ++m_nSamplingBuffersUsed;
}

void ZAnimationLibrary::FreeSamplingBuffers() {
    m_aSamplingBuffers.Resize(0);
    platform::AnimFree(m_pSamplingBlock);
    m_pSamplingBlock = nullptr;
}

void ZAnimationLibrary::FreeCompiled() {
    if (m_pCompiled == nullptr) return;
    if (m_pCompiled->m_pTwoStepMap != nullptr) DeleteObject(m_pCompiled->m_pTwoStepMap);
    platform::AnimFree(m_pCompiled);
    m_pCompiled = nullptr;
}

void ZAnimationLibrary::Compile() {
    const uint32_t n = m_aClipTable.Size();
    const uint32_t t = m_transitionClips.Size();
    // The transitions' index lists: each rounded up to its alignment.
    uint64_t indexBytes = 0, alignment = 4;
    for (const TEntityRef<ZTransitionClipEntity>& transition : m_transitionClips) {
        uint32_t size = 0, align = 4;
        if (transition) transition->GetIndexListSize(*this, size, align);
        if (align < 4) align = 4;
        indexBytes += RoundUp(size, align);
        if (align > alignment) alignment = align;
    }
    const uint64_t recordsEnd = RoundUp(uint64_t(sizeof(SLibraryBlock)) + 104ull * n + 120ull * t, alignment);
    const uint64_t total = indexBytes + recordsEnd;
    const uint64_t blockAlignment = alignment > 128 ? alignment : 128;
    FreeCompiled();
    auto* block = static_cast<uint8_t*>(platform::AnimAllocateAligned(size_t(total), size_t(blockAlignment)));
    if (block == nullptr) return;
    std::memset(block, 0xFF, size_t(total));
    m_pCompiled = reinterpret_cast<SLibraryBlock*>(block);
    m_nCompiledAlignment = blockAlignment;
    SLibraryBlock& header = *m_pCompiled;
    header.m_nTotalSize = total;
    header.m_nAnimationClipCount = m_animationClips.Size();
    header.m_nTransitionCount = t;
    header.m_nClipCount = n;
    header.m_nDefaultClip = GetClipIndex(m_defaultClip.GetRawPointer());
    header.m_pClips = reinterpret_cast<SLibraryClipRecord*>(block + sizeof(SLibraryBlock));
    header.m_pTransitions = reinterpret_cast<SLibraryTransitionRecord*>(block + sizeof(SLibraryBlock) + 104ull * n);
    header.m_pIndexArea = reinterpret_cast<uint16_t*>(block + recordsEnd);
    header.m_pTwoStepMap = NewObject<TwoStepTransitionMap>();
    // Every record starts out zeroed: a clip that cannot fill its record (not installed) reads as
    // a clip without source.
    for (uint32_t i = 0; i < n; ++i) {
        SLibraryClipRecord& record = header.m_pClips[i];
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.m_nLibraryIndex = uint16_t(i);
        if (m_aClipTable[i].m_pClip != nullptr) m_aClipTable[i].m_pClip->FillClipRecord(record, uint16_t(i));
    }
    uint8_t* area = block + recordsEnd;
    for (uint32_t i = 0; i < t; ++i) {
        SLibraryTransitionRecord& record = header.m_pTransitions[i];
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        const ZTransitionClipEntity* transition = m_transitionClips[i].GetRawPointer();
        if (transition == nullptr) continue;
        const uint16_t index = GetClipIndex(transition);
        transition->FillTransitionRecord(*this, record, index);
        uint32_t size = 0, align = 4;
        transition->GetIndexListSize(*this, size, align);
        if (align < 4) align = 4;
        area = block + RoundUp(uint64_t(area - block), align);
        record.m_pIndices = reinterpret_cast<uint16_t*>(area);
        transition->WriteIndexList(*this, record.m_pIndices);
        area += size;
    }
    BuildTransitionMap();
}

void ZAnimationLibrary::BuildTransitionMap() {
    SLibraryBlock& block = *m_pCompiled;
    const uint64_t n = block.m_nClipCount;
    struct SNode {
        std::vector<uint16_t> m_aTargets;                      // clips reachable from this one
        std::vector<std::pair<uint16_t, uint16_t>> m_aSources; // (source clip, transition) into this one
    };
    std::map<uint16_t, SNode> nodes;
    for (uint64_t t = 0; t < block.m_nTransitionCount; ++t) {
        const SLibraryTransitionRecord& record = block.m_pTransitions[t];
        if (record.m_pIndices == nullptr) continue;
        for (uint32_t e = 0; e < record.m_nTargetCount; ++e) {
            const uint16_t target = record.m_pIndices[record.m_nSourceCount + e];
            if (target >= n) continue;
            for (uint32_t f = 0; f < record.m_nSourceCount; ++f) {
                const uint16_t source = record.m_pIndices[f];
                if (source >= n) continue;
                nodes[source].m_aTargets.push_back(target);
                nodes[target].m_aSources.push_back({source, uint16_t(t)});
            }
        }
    }
    for (const auto& [k, node] : nodes) {
        if ((block.m_pClips[k].m_nFlags & CLIP_INTERMEDIATE) == 0) continue;
        for (const auto& [s, t] : node.m_aSources) {
            for (const uint16_t o : node.m_aTargets) {
                if (block.m_pClips[o].m_nGait == block.m_pClips[s].m_nGait) continue;
                const uint32_t key = (uint32_t(s) << 16) | o;
                TArray<STwoStepTransition>* list = block.m_pTwoStepMap->FindValue(key);
                if (list == nullptr) list = &block.m_pTwoStepMap->Insert(key, TArray<STwoStepTransition>())->m_value;
                list->PushBack(STwoStepTransition{t, k});
            }
        }
    }
}

void ZAnimationLibrary::AddRuntimeClip(uint64_t owner, ZAnimationClipEntity* clip) {
    if (clip == nullptr) return;
    m_aRuntimeClips.PushBack(SRuntimeClip{owner, clip});
    const uint32_t index = GetClipCount() - 1;
    const int32_t first = m_aClipTable.IsEmpty() ? 0 : m_aClipTable.Back().m_nFirstFrame + m_aClipTable.Back().m_nFrameCount;
    clip->m_nLibraryIndex = int32_t(index);
    const int32_t count = int32_t(std::floor(clip->m_fFrameRate * clip->m_fDuration + 0.5f)) + 1;
    m_aClipTable.PushBack(SLibraryClip{clip, uint16_t(index), count, 0.0f, first});
    Compile();
}

void ZAnimationLibrary::UnregisterRuntimeClip(const ZAnimationClipEntity* clip) {
    const uint16_t i = GetRuntimeClipIndex(clip);
    if (i == kNone || m_aClipTable.IsEmpty() || i >= m_aClipTable.Size()) return;
    const ZAnimationClipEntity* tableClip = m_aClipTable[i].m_pClip;
    for (uint32_t r = 0; r < m_aRuntimeClips.Size(); ++r) {
        if (m_aRuntimeClips[r].m_pClip == tableClip) {
            m_aRuntimeClips.EraseAt(m_aRuntimeClips.Begin() + r);
            break;
        }
    }
    m_aClipTable.EraseAt(m_aClipTable.Begin() + i);
}

void ZAnimationLibrary::ReleaseBuilt() {
    if (!m_bReady) return;
    m_nBlendCommands = 0;
    m_aClipTable.Resize(0);
    m_aRuntimeClips.Resize(0);
    FreeCompiled();
    FreeSamplingBuffers();
    m_Pool.ReleasePages();
    m_nSamplingBuffersUsed = 0;
    m_bReady = false;
}

// ---- the composite ------------------------------------------------------------------------------

void* ZAnimationLibraryComposite::QueryInterface(TypeID type) {
    if (type == TypeOf<ZAnimationLibraryComposite>()) return this;
    return ZAnimationLibrary::QueryInterface(type);
}

void ZAnimationLibraryComposite::Init() {
    MarkBaseHookCalled();
    Merge();
}

void ZAnimationLibraryComposite::Merge() {
    TArray<TEntityRef<ZAnimationClipEntity>> clips, partial;
    TArray<TEntityRef<ZTransitionClipEntity>> transitions;
    TArray<SRuntimeClip> runtime;
    auto add = [](auto& set, const auto& item) {
        if (!set.Contains(item)) set.PushBack(item);
    };
    auto gather = [&](const ZAnimationLibrary& library) {
        for (const auto& clip : library.m_animationClips) add(clips, clip);
        for (const auto& clip : library.m_transitionClips) add(transitions, TEntityRef<ZTransitionClipEntity>(clip.GetEntityRef()));
        for (const auto& clip : library.m_partialAnimationClips) add(partial, clip);
        for (const SRuntimeClip& clip : library.GetRuntimeClips()) {
            bool present = false;
            for (const SRuntimeClip& kept : runtime) present = present || kept.m_pClip == clip.m_pClip;
            if (!present) runtime.PushBack(clip);
        }
    };
    gather(*this);
    for (const TEntityRef<ZAnimationLibrary>& library : m_libraries) {
        if (library) gather(*library.GetRawPointer());
    }
    if (!m_defaultClip) {
        for (const TEntityRef<ZAnimationLibrary>& library : m_libraries) {
            if (library && library->m_defaultClip) {
                m_defaultClip = library->m_defaultClip;
                break;
            }
        }
    }
    m_animationClips = clips;
    m_transitionClips = transitions;
    m_partialAnimationClips = partial;
    m_aRuntimeClips = runtime;
}
