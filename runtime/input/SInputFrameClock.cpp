#include "runtime/input/SInputFrameClock.h"

SInputFrameClock& GetInputFrameClock() {
    static SInputFrameClock s_clock;
    return s_clock;
}
