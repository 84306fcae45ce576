#pragma once
// The start-scene loader: the one way from the engine's boot into the scene subsystem. The boot
// (ZEngineAppCommon::Boot) splits its start-scene list into the scene and its bricks and hands
// them to the installed loader; the entity module installs LoadStartScene
// (ZEntitySceneContext.h) when it starts and removes it when it stops. Without a loader the boot
// loads no scene.
#include <cstdint>

class ZString;
template <typename T>
class TArray;

// Loads the first scene with its additional scenes (bricks); false when it could not be loaded.
using StartSceneLoader = bool (*)(const ZString& scene, const TArray<ZString>& bricks);

// Installs the process's loader (null removes it) and answers the previous one.
StartSceneLoader ExchangeStartSceneLoader(StartSceneLoader loader);
StartSceneLoader GetStartSceneLoader();
