#include "runtime/core/configvars/NetworkConfigVars.h"

// Network play.
ZConfigInt g_Network_ReplicateClientInput("Network_ReplicateClientInput", 1);
ZConfigFloat g_Network_NtpSynchInterval("Network_NtpSynchInterval", 60.0f);
ZConfigInt g_Network_LinkedEntity_ShowDebugStats("Network_LinkedEntity_ShowDebugStats", 1);
ZConfigInt g_Network_LinkedEntity_DistancePriority("Network_LinkedEntity_DistancePriority", 1);
ZConfigInt g_Network_LinkedEntity_FilterBonesLOD("Network_LinkedEntity_FilterBonesLOD", 1);
ZConfigInt g_Network_LinkedEntity_FilterBonesAlmostUnchanged("Network_LinkedEntity_FilterBonesAlmostUnchanged", 1);
ZConfigInt g_Network_LinkedEntity_SendQuantizedSQVs("Network_LinkedEntity_SendQuantizedSQVs", 1);
ZConfigFloat g_Network_LinkedEntity_Distance_Far("Network_LinkedEntity_Distance_Far", 25.0f);
ZConfigFloat g_Network_LinkedEntity_DistanceMedium("Network_LinkedEntity_DistanceMedium", 12.0f);
ZConfigInt g_Network_LinkedEntity_LimitLOD("Network_LinkedEntity_LimitLOD", 1);
ZConfigInt g_Network_LinkedEntity_MaxLODPoints("Network_LinkedEntity_MaxLODPoints", 30);
ZConfigInt g_Network_LinkedEntity_LOD4Cost("Network_LinkedEntity_LOD4Cost", 8);
ZConfigInt g_Network_LinkedEntity_LOD3Cost("Network_LinkedEntity_LOD3Cost", 3);
ZConfigInt g_Network_LinkedEntity_LOD0Cost("Network_LinkedEntity_LOD0Cost", 1);
ZConfigFloat g_Network_LinkedEntity_MaxDistanceLODUpgrade("Network_LinkedEntity_MaxDistanceLODUpgrade", 30.0f);
ZConfigInt g_Network_LinkedEntity_SendCulledPoses("Network_LinkedEntity_SendCulledPoses", 1);
ZConfigInt g_Network_LinkedEntity_CulledPosesPerUpdate("Network_LinkedEntity_CulledPosesPerUpdate", 5);
ZConfigInt g_Network_LinkedEntity_CulledPoseLOD("Network_LinkedEntity_CulledPoseLOD", 3);
ZConfigFloat g_Network_LinkedEntity_CulledPoseMinAge("Network_LinkedEntity_CulledPoseMinAge", 200.0f);
