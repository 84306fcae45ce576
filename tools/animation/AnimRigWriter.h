#pragma once
// Writes the rig binary ("MRTR" resources) of the animation runtime: channel names, parents and the
// bind pose in the runtime's units (centimetres; rotations in the runtime's convention).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/anim/AnimMath.h"

struct SAnimRigChannel {
    std::string m_sName;       // empty: the channel has no entry in the name table
    int32_t m_nParent;         // -1 for channel 0, else a lower channel
    platform::AnimTransform m_BindPose;
};

class ZAnimRigWriter {
public:
    // Channel 0 is the root (trajectory) channel, named "CharacterWorldSpaceTM" unless given.
    int32_t AddChannel(const std::string& name, int32_t parent, const platform::AnimTransform& bindPose);
    void SetRigName(const std::string& name) { m_sRigName = name; }
    std::vector<SAnimRigChannel>& Channels() { return m_aChannels; }
    // The stored (not located) binary.
    std::vector<uint8_t> Build() const;

private:
    std::vector<SAnimRigChannel> m_aChannels;
    std::string m_sRigName = "Rig";
};
