#include "runtime/gameentities/ZSoundJumpPointAmbience.h"

#include "runtime/audio_wwise/ZSoundAmbienceManager.h"
#include "runtime/localization/EntityClassDescription.h"

void* ZSoundJumpPointAmbience::QueryInterface(TypeID type) { return QueryDescribedInterface(this, type); }

void ZSoundJumpPointAmbience::Execute() {
    if (m_JumpPointAmbience.GetRawPointer() == nullptr) return;
    ZSoundAmbienceManager* ambiences = ZSoundAmbienceManager::GetInstance();
    if (ambiences != nullptr) ambiences->StopAllAmbiences();
    LastPassedSoundGate() = ZEntityRef();
    if (ambiences != nullptr) ambiences->SetActiveAmbience(m_JumpPointAmbience, true);
}
