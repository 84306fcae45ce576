#pragma once
// SFacialAnimRequest: a facial animation to play from a set once the set is installed (the hero's
// facial animation event consumer and the AI speech service use it): the actor instance entity, a
// time source, the set's resource pointer, the play's handle, the animation's name and a state.
#include <cstdint>

#include "runtime/core/string/ZString.h"
#include "runtime/resource/ZResourcePtr.h"

class ZActorInstanceEntity;

// Something with a current time in seconds (a playing sound, a clock).
class IFacialAnimTimeSource {
public:
    virtual ~IFacialAnimTimeSource() = default;
    virtual float GetCurrentTime() = 0;
};

struct SFacialAnimRequest {
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_WAITING_FOR_SET = 1,
        STATE_PLAYING = 2,
    };

    ZActorInstanceEntity* m_pEntity = nullptr;
    IFacialAnimTimeSource* m_pTimeSource = nullptr;
    ZResourcePtr m_AnimSet;
    int32_t m_nHandle = -1;
    ZString m_sAnimationName; // empty: the set's first animation
    EState m_eState = STATE_IDLE;

    // In the waiting state, once the set is installed: plays the animation from the set with the
    // offset minus the time source's current time; a failed play cancels the request, otherwise
    // it plays.
    void Update();
    // Releases the set, stops the play when there is one, handle -1, idle.
    void Cancel();
};
