#pragma once
// Overlap test of two axis-aligned boxes given by their minimum and maximum corners, four floats
// each (x, y, z and an unused fourth).

// False when, on any of x, y, z, one box's maximum lies below the other's minimum; true otherwise,
// so boxes that touch overlap.
inline bool BoxesOverlap(const float* minA, const float* maxA, const float* minB, const float* maxB) {
    for (int i = 0; i < 3; ++i) {
        if (maxA[i] < minB[i] || maxB[i] < minA[i]) return false;
    }
    return true;
}
