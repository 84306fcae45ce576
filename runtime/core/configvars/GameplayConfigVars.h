#pragma once
// The hero's throw preview and instinct, the collision display of the physics back end, cloth
// scaling, the sound simulation quality override and two resource-manager debug switches.
//
// Code that reads one of these every frame reads its value member directly (m_nValue, m_fValue,
// m_szValue); text sources (console, INI "ConsoleCmd" lines, the command line) reach them by name.
#include "runtime/core/config/ZConfigInt.h"
#include "runtime/core/config/ZConfigFloat.h"


// Called by physics_ShowCollisionData with (on: value 3 or 4, with events: value 4, value); the
// physics back end's collision manager installs it.
using ShowCollisionDataHandler = void (*)(bool on, bool withEvents, int32_t value);

// Installs the handler (null removes it); returns the previous one.
ShowCollisionDataHandler SetShowCollisionDataHandler(ShowCollisionDataHandler handler);

// An integer variable that also applies itself: after taking a new value as ZConfigInt does (or
// keeping the old one when given no argument) it hands the value to the collision display. Typing
// its name alone therefore re-applies the current value.
class ZShowCollisionDataConfigInt : public ZConfigInt {
public:
    using ZConfigInt::ZConfigInt;
    void Execute(int32_t argc, const char* const* argv) override;
};
static_assert(sizeof(ZShowCollisionDataConfigInt) == sizeof(ZConfigInt));

// ---- gameplay, physics, sound and resources ------------------------------------------------------

// Hero character: number of sample points of the predicted throw arc; the hero raises a value
// below 2 to 2 (and writes it back) before use, and sizes the arc's point buffer for one point
// more
extern ZConfigInt g_TossNumSamples;
// Hero character (instinct state) and NPC actor: non-zero forces the hero's instinct state on; the
// actor manager clears it when it sets up instinct, and the instinct state update clears it while
// the hero cannot use instinct
extern ZConfigInt g_AI_InstinctForceEnable;
// Physics backend: see Execute below
extern ZShowCollisionDataConfigInt g_physics_ShowCollisionData;
// Physics backend: the collision manager sets it to 15 when the collision-data display shows
// events and to 0 otherwise; otherwise read only by name (config variable entities and conditions)
extern ZConfigInt g_physics_CollisionEventsProfile;
// Cloth and destruction: a cloth simulation entity multiplies its proximity distance by it when it
// is set up
extern ZConfigFloat g_Cloth_ProximityScale;
// read only by name (config variable entities and conditions)
extern ZConfigFloat g_Cloth_SimScale;
// Audio manager: when it differs from the last applied value, the audio manager sets the sound
// engine's real-time parameter "RTPC_Reverb_Fidelity" to 0, 1 or 2 for the values 1, 2 or 3, and
// for any other value to the quality from the audio settings
extern ZConfigInt g_sound_SimulationQualityOverride;
// Resources and repository: a one-shot request; on its next update the resource manager sets it
// back to 0 and has the resource container print its contents
extern ZConfigInt g_resource_printContainer;
// read only by name (config variable entities and conditions)
extern ZConfigInt g_resource_printStatus;
