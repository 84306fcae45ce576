#pragma once
// Network play: input replication, network time synchronisation and the level-of-detail budget
// of the linked-entity replicator, which sends the poses of replicated characters to the other
// peer. An entity gets pose level 4 (near), 3 (medium) or 0 (far) from its distance; the levels
// cost Network_LinkedEntity_LOD4Cost, _LOD3Cost and _LOD0Cost (levels 0 to 2) points of the budget.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigFloat.h"

// ---- network play --------------------------------------------------------------------------------

// Game module and game modes (the hero's input manager ZQK5InputManager) and Base character and
// movement base (its input replica): non-zero makes a connected client send the player's input
// through its input replica every frame; zero makes the input replica send the raw input block
// instead
extern ZConfigInt g_Network_ReplicateClientInput;
// Network replication: seconds between two network time synchronisations (the next one is
// scheduled that long after the current one; the time query runs over UDP)
extern ZConfigFloat g_Network_NtpSynchInterval;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_Network_LinkedEntity_ShowDebugStats;
// Multiplayer session (linked-entity replicator): non-zero makes an entity's send priority follow
// its level of detail
extern ZConfigInt g_Network_LinkedEntity_DistancePriority;
// Multiplayer session: non-zero sends only the bones whose level is within the entity's current
// level of detail
extern ZConfigInt g_Network_LinkedEntity_FilterBonesLOD;
// Multiplayer session: non-zero leaves out bones whose transform changed less than the tolerance
// since the last send
extern ZConfigInt g_Network_LinkedEntity_FilterBonesAlmostUnchanged;
// Multiplayer session: non-zero sends bone transforms (scale, rotation, translation) quantized
extern ZConfigInt g_Network_LinkedEntity_SendQuantizedSQVs;
// Multiplayer session: beyond this distance an entity gets level 0
extern ZConfigFloat g_Network_LinkedEntity_Distance_Far;
// Multiplayer session: beyond this distance (up to the far one) level 3, nearer level 4
extern ZConfigFloat g_Network_LinkedEntity_DistanceMedium;
// Multiplayer session: non-zero limits the levels of all entities by the point budget
extern ZConfigInt g_Network_LinkedEntity_LimitLOD;
// Multiplayer session: point budget per update (sum of the costs of all entities' levels)
extern ZConfigInt g_Network_LinkedEntity_MaxLODPoints;
// Multiplayer session: cost of level 4
extern ZConfigInt g_Network_LinkedEntity_LOD4Cost;
// Multiplayer session: cost of level 3
extern ZConfigInt g_Network_LinkedEntity_LOD3Cost;
// Multiplayer session: cost of levels 0 to 2
extern ZConfigInt g_Network_LinkedEntity_LOD0Cost;
// Multiplayer session: only entities nearer than this may be raised to a higher level when budget
// is left
extern ZConfigFloat g_Network_LinkedEntity_MaxDistanceLODUpgrade;
// Multiplayer session: non-zero still sends, a few per update, the poses of entities that the
// budget left out
extern ZConfigInt g_Network_LinkedEntity_SendCulledPoses;
// Multiplayer session: most culled poses sent in one update
extern ZConfigInt g_Network_LinkedEntity_CulledPosesPerUpdate;
// Multiplayer session: level of detail at which a culled pose is sent
extern ZConfigInt g_Network_LinkedEntity_CulledPoseLOD;
// Multiplayer session: a culled entity's pose is sent again only when its last send is at least
// this old
extern ZConfigFloat g_Network_LinkedEntity_CulledPoseMinAge;
