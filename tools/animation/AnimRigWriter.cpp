#include "tools/animation/AnimRigWriter.h"

#include "platform/anim/AnimRigDef.h"
#include "tools/animation/ByteWriter.h"

using platform::AnimRigDef;

int32_t ZAnimRigWriter::AddChannel(const std::string& name, int32_t parent, const platform::AnimTransform& bindPose) {
    m_aChannels.push_back(SAnimRigChannel{name, parent, bindPose});
    return int32_t(m_aChannels.size() - 1);
}

std::vector<uint8_t> ZAnimRigWriter::Build() const {
    ZByteWriter w;
    const uint32_t n = uint32_t(m_aChannels.size());
    w.Reserve(sizeof(AnimRigDef));
    w.Patch<uint32_t>(0, platform::kAnimRigMagic);
    w.Patch<uint32_t>(4, n);
    w.Patch<uint32_t>(8, platform::kAnimRigVersion);

    w.Align(16);
    const size_t hierarchy = w.Put<uint32_t>(n);
    w.Put<uint32_t>(0);
    const size_t parentsWord = w.Put<uint64_t>(0);
    const size_t parents = w.Align(4);
    for (const SAnimRigChannel& c : m_aChannels) w.Put<int32_t>(c.m_nParent);
    w.PatchOffset(parentsWord, hierarchy, parents);
    w.PatchOffset(16, 0, hierarchy);

    // Name table.
    std::vector<uint32_t> indices, offsets;
    std::string strings;
    for (uint32_t i = 0; i < n; ++i) {
        if (m_aChannels[i].m_sName.empty()) continue;
        indices.push_back(i);
        offsets.push_back(uint32_t(strings.size()));
        strings += m_aChannels[i].m_sName;
        strings.push_back('\0');
    }
    w.Align(8);
    const size_t table = w.Put<uint32_t>(uint32_t(indices.size()));
    w.Put<uint32_t>(uint32_t(strings.size()));
    const size_t indicesWord = w.Put<uint64_t>(0);
    const size_t offsetsWord = w.Put<uint64_t>(0);
    const size_t stringsWord = w.Put<uint64_t>(0);
    if (!indices.empty()) {
        const size_t a = w.PutBytes(indices.data(), indices.size() * 4);
        const size_t b = w.PutBytes(offsets.data(), offsets.size() * 4);
        const size_t s = w.PutBytes(strings.data(), strings.size());
        w.PatchOffset(indicesWord, table, a);
        w.PatchOffset(offsetsWord, table, b);
        w.PatchOffset(stringsWord, table, s);
    }
    w.PatchOffset(32, 0, table);

    const size_t bind = w.Align(16);
    for (const SAnimRigChannel& c : m_aChannels) w.Put(c.m_BindPose);
    w.PatchOffset(40, 0, bind);
    const size_t name = w.PutText(m_sRigName);
    w.PatchOffset(48, 0, name);
    w.Align(16);
    w.Patch<uint64_t>(24, w.Size());
    return w.Take();
}
