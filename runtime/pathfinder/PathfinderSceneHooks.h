#pragma once
// What the pathfinder does when a scene ends (the scene context's steps, SceneHooks.h), installed
// by the pathfinder module while it runs:
//   - FinishPathfinderWork (before the unload): the frame job in flight is waited for and its
//     results committed, so that nothing runs on the navmeshes while the scene goes;
//   - ClearPathfinder (at the end of the unload): with obstacles switched off, the obstacle
//     manager's PreUpdate, ExecuteRequests and PostUpdate run once, so that no obstacle request of
//     the old scene is left behind; obstacles are switched on again. A full unload (not a restart in
//     place, whose entities add their navmeshes again themselves) also removes every navmesh.
// Both do nothing while there is no process-wide pathfinder.
void InstallPathfinderSceneHooks();
void RemovePathfinderSceneHooks();

// The two steps themselves (keep: a restart of the same scene in place).
void FinishPathfinderSceneWork(bool keep);
void ClearPathfinderForScene(bool keep);
