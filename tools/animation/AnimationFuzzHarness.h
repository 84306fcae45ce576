#pragma once
// The harness of the animation resource fuzz targets (tools/animation/fuzz, scripts/fuzz.sh): an
// input is installed as a resource of one type through the resource system and its installer,
// with the sample content's resources as the dependencies an input of that type names (a clip
// names the rig and the metadata; a network its clips, mask, matrix and rig; a variation its clips
// and mask). When the install publishes, the record is used as the runtime uses it (a network is
// instanced and updated, a clip sampled, a rig mapped). The seed files are the sample content's
// resources of the type with a few cut and edited variants.
#include <cstddef>
#include <cstdint>

enum class EAnimationFuzzType : uint8_t {
    BoneData,     // BORG
    Rig,          // MRTR
    Network,      // MRTN
    Clip,         // MJBA
    Metadata,     // ATMD
    Variation,    // ASVA
    BoneMask,     // BMSK
    SelectMatrix, // SLMX
};

// Installs the input and uses what is published; the resource's final state (3 failed, 4
// installed). The resource system is set up on the first call and kept.
int32_t RunAnimationFuzzInput(EAnimationFuzzType type, const uint8_t* data, size_t size);

// The fuzz target name of a type ("fuzz_anim_borg", ...), and the type of a name (false when
// none has it).
const char* GetAnimationFuzzTargetName(EAnimationFuzzType type);
bool FindAnimationFuzzType(const char* name, EAnimationFuzzType& type);

// Writes the seed files of the type into folder (created when missing); false when a file could
// not be written.
bool WriteAnimationFuzzSeeds(EAnimationFuzzType type, const char* folder);
