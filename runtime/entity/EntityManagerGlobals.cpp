#include "runtime/entity/EntityManagerGlobals.h"

bool g_bEditorMode = false;
bool g_bAlternativePlatform = false;
uint32_t g_nActivePlatformMask = 256;
uint32_t g_nAlternativePlatformMask = 256;
