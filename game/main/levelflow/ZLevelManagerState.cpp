#include "game/main/levelflow/ZLevelManagerState.h"

namespace {

ELevelManagerState g_eLevelManagerState = eLevelManagerState_Disabled;
bool g_bStartingFromSave = false;

} // namespace

ELevelManagerState GetLevelManagerState() { return g_eLevelManagerState; }

void SetLevelManagerState(ELevelManagerState state) { g_eLevelManagerState = state; }

bool IsStartingFromSave() { return g_bStartingFromSave; }

void SetStartingFromSave(bool fromSave) { g_bStartingFromSave = fromSave; }
