#pragma once
// A test fixture with the animation resources of the sample content in an in-memory resource
// system: the bone registry, the node types, the seven installers.
#include <gtest/gtest.h>

#include "runtime/animation/ZGlobalBoneRegistry.h"
#include "runtime/morpheme/AnimationResourceInstallers.h"
#include "runtime/resource/testing/ZTestResourceSystem.h"
#include "system/morpheme/MorphemeNodeTypeRegistry.h"
#include "tools/animation/AnimationSampleContent.h"

class AnimationResourceFixture : public ::testing::Test {
protected:
    AnimationResourceFixture() {
        RegisterMorphemeNodeTypes();
        m_Content.AddTo(m_Resources.Source());
    }

    // Loads a resource (and its dependencies) and installs it.
    ZResourcePtr Load(const ZRuntimeResourceID& id) {
        ZResourcePtr pointer = m_Resources.Manager().GetResourcePtrFromRuntimeResourceID(id);
        EXPECT_TRUE(m_Resources.UpdateUntilIdle());
        return pointer;
    }
    template <typename T>
    T* LoadObject(const ZRuntimeResourceID& id, ZResourcePtr& keep) {
        keep = Load(id);
        return static_cast<T*>(keep.GetRawPointer());
    }
    // Replaces a resource's bytes in the source.
    void Replace(const ZRuntimeResourceID& id, const char (&type)[5], const std::vector<uint8_t>& bytes,
                 std::initializer_list<ZMemoryResourceSource::SReference> references = {}) {
        m_Resources.Source().AddResource(id, MakeResourceType(type), bytes.data(), uint32_t(bytes.size()), references);
    }

    ZGlobalBoneRegistry m_Registry;
    ZAnimationSampleContent m_Content;
    ZTestResourceSystem m_Resources;
    ZAnimationInstallers m_Installers;
};
