#pragma once
// IVariationInstance: an anim set variation as the animation nodes ask it, by name, for the
// animation to play and the bone mask to apply.
#include <cstdint>

#include "runtime/core/string/ZString.h"

namespace platform {
struct AnimSource;
}

class IVariationInstance {
public:
    virtual ~IVariationInstance() = default;
    // The animation source of the named animation when its resource is installed, else null.
    virtual const platform::AnimSource* GetAnimation(const ZString& name) = 0;
    virtual bool IsAnimationInstalled(const ZString& name) = 0;
    virtual bool HasAnimation(const ZString& name) = 0;
    // The named bone mask's weights (first, end); (null, null) when absent or not installed.
    struct SWeightRange {
        const float* m_pBegin;
        const float* m_pEnd;
    };
    virtual SWeightRange GetBoneMask(const ZString& name) = 0;
    virtual bool IsEmpty() = 0;
};

// A bone mask: one weight per rig channel.
class IBoneMask {
public:
    virtual ~IBoneMask() = default;
    virtual const float* GetWeights() = 0;
    virtual uint32_t GetWeightCount() = 0;
};

// A select matrix: two values, an integer and a list of integers for the select-matrix nodes.
class ISelectMatrix {
public:
    virtual ~ISelectMatrix() = default;
    virtual float GetFirstValue() = 0;
    virtual float GetSecondValue() = 0;
    virtual int32_t GetIntValue() = 0;
    virtual const int32_t* GetEntries() = 0;
};
