#include "runtime/pathfinder/PathfinderSceneHooks.h"

#include "runtime/entity/SceneHooks.h"
#include "runtime/pathfinder/ZPathfinder.h"

void FinishPathfinderSceneWork(bool) {
    if (ZPathfinder* pathfinder = GetPathfinder()) pathfinder->OnFrameUpdateEnd(SGameUpdateEvent());
}

void ClearPathfinderForScene(bool keep) {
    ZPathfinder* pathfinder = GetPathfinder();
    if (pathfinder == nullptr) return;
    if (IPFObstacleManager* obstacles = pathfinder->GetObstacleManager()) {
        pathfinder->SetObstaclesEnabled(false);
        obstacles->PreUpdate();
        obstacles->ExecuteRequests();
        obstacles->PostUpdate();
        pathfinder->SetObstaclesEnabled(true);
    }
    if (!keep) pathfinder->RemoveAllNavmeshes();
}

void InstallPathfinderSceneHooks() {
    SetSceneStepHook(eSceneStep_FinishPathfinderWork, &FinishPathfinderSceneWork);
    SetSceneStepHook(eSceneStep_ClearPathfinder, &ClearPathfinderForScene);
}

void RemovePathfinderSceneHooks() {
    RemoveSceneStepHook(eSceneStep_FinishPathfinderWork, &FinishPathfinderSceneWork);
    RemoveSceneStepHook(eSceneStep_ClearPathfinder, &ClearPathfinderForScene);
}
