#include "runtime/entity/EntityCameraClip.h"

SEntityCameraClipPair& GetEntityCameraClipPair() {
    static SEntityCameraClipPair s_Pair;
    return s_Pair;
}
