#pragma once
// The game's collision configuration, which the main game module applies to the collision manager
// when it starts: the layer callbacks, the layer collision matrix (with the pairs that only a VR
// output adds), the layer category tables and stored layers, the query masks and sweep values, and
// the layers' debug colours. (The audio manager's two ray layers, 7 and 9, are the audio part's.)
class ICollisionManager;

void ConfigureGameCollision(ICollisionManager& manager, bool vrOutputActive);

// The matrix step alone (run again when the VR output switches).
void ConfigureGameLayerMatrix(ICollisionManager& manager, bool vrOutputActive);
