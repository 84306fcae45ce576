#include "runtime/curve/ICurveEntities.h"

bool AssignCurve(ZCurve& target, const ZCurve& source) {
    // The hash tells most changes at once; equal hashes are confirmed key by key, so that a
    // collision never drops a real change.
    if (target.GetHash() == source.GetHash() && target == source) return false;
    target = source;
    return true;
}
