#pragma once
// The renderer's level-of-detail scale: a factor the render module sets from its quality settings
// (1 by default; above 1 keeps detail further away) and that distance-based detail choices read,
// such as the facial animation's distance fading. Any thread.
float GetRenderLodScale();
// Values that are not finite or not above 0 are ignored.
void SetRenderLodScale(float scale);
