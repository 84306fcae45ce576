#pragma once
// IMorphemeEventConsumer: the game's consumers of animation events (footsteps, sounds, facial
// animation, weapons). A consumer handles the events of one name; the event consumer collection
// hands it, each frame, the events of that name a character's network produced.
#include <cstdint>

#include "runtime/core/module/IComponentInterface.h"

class ZEntityRef;
namespace platform {
struct AnimEvent;
}

class IMorphemeEventConsumer : public IComponentInterface {
public:
    ~IMorphemeEventConsumer() override = default;
    // The gathered events (possibly none) and the owner's reference.
    virtual void Consume(const platform::AnimEvent* const* begin, const platform::AnimEvent* const* end, ZEntityRef& owner) = 0;
    // The event name the consumer handles (compared byte for byte).
    virtual const char* GetEventName() = 0;
    virtual void Hook1() {}
    virtual void Hook2() {}
    virtual void Hook3() {}
    virtual void Hook4() {}
};
