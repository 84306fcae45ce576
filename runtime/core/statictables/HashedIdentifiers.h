#pragma once
// Ids of fixed names, computed when the program is built.
//
// Two rules, both over the bytes of the name exactly as written (no case folding, no
// terminating zero):
//   NameID     CRC-32 as zlib computes it (reflected polynomial 0xEDB88320, start 0xFFFFFFFF,
//              result inverted). Property ids, pin ids and the type ids of replicated classes.
//              It is Crc32Of of runtime/core/config/Crc32.h, as the registry's TypeMemberID.
//   KeywordID  32-bit FNV-1a (basis 0x811C9DC5, prime 0x01000193) with every byte sign-extended
//              to 32 bits before the XOR, as ZString::Hash does (HashTextFnv1a of
//              runtime/core/string/HashFnv1a.h). Keyword ids.
// Config variable names use a third rule, HashConfigName (runtime/core/config/ZConfigCommand.h),
// which also folds 'A'-'Z' to lower case.
//
// A unit that needs the id of a fixed name keeps it as a constant:
//   static constexpr uint32_t s_nTypeID = NameID("ZNetGame");
// Renaming a replicated class changes its id; every peer of a network game must use the same names.
#include <cstdint>
#include <string_view>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/string/HashFnv1a.h"

// CRC-32 of the name's bytes; "" gives 0.
constexpr uint32_t NameID(std::string_view name) { return Crc32Of(name); }

// FNV-1a of the name's bytes, each sign-extended; "" gives 0x811C9DC5.
constexpr uint32_t KeywordID(std::string_view name) { return HashTextFnv1a(name); }

// ---- pin ids -------------------------------------------------------------------------------

inline constexpr uint32_t kPinID_Activated = NameID("Activated");
inline constexpr uint32_t kPinID_EnterCloset = NameID("EnterCloset");
inline constexpr uint32_t kPinID_ExitCloset = NameID("ExitCloset");
inline constexpr uint32_t kPinID_Up = NameID("Up");
inline constexpr uint32_t kPinID_Down = NameID("Down");
inline constexpr uint32_t kPinID_Enabled = NameID("Enabled");     // a guide's enabled property became true
inline constexpr uint32_t kPinID_Disabled = NameID("Disabled");   // ... became false

// ---- keyword ids that NPC actors put on themselves ------------------------------------------

inline constexpr uint32_t kKeywordID_ACTOR_DEAD = KeywordID("ACTOR_DEAD");
inline constexpr uint32_t kKeywordID_ACTOR_ALIVE = KeywordID("ACTOR_ALIVE");
inline constexpr uint32_t kKeywordID_ACTOR_PACIFIED = KeywordID("ACTOR_PACIFIED");
inline constexpr uint32_t kKeywordID_ACTOR_CLOTHED = KeywordID("ACTOR_CLOTHED");
inline constexpr uint32_t kKeywordID_ACTOR_NAKED = KeywordID("ACTOR_NAKED");

// ---- type ids of the replicated classes ------------------------------------------------------
// Each replicated class answers its type-id operation with the NameID of its own class name.

#define VANTOR_REPLICA_TYPE_ID(Class) inline constexpr uint32_t kReplicaTypeID_##Class = NameID(#Class)
VANTOR_REPLICA_TYPE_ID(ZVsPickupsSpawnerReplica);
VANTOR_REPLICA_TYPE_ID(ZSpatialGhostReplica);
VANTOR_REPLICA_TYPE_ID(ZGameSetupSync);
VANTOR_REPLICA_TYPE_ID(ZPIPGhostReplica);
VANTOR_REPLICA_TYPE_ID(ZSniperChallengeScoringEventReplicator);
VANTOR_REPLICA_TYPE_ID(ZQK5InputReplica);
VANTOR_REPLICA_TYPE_ID(ZQK5MainCameraReplica);
VANTOR_REPLICA_TYPE_ID(ZAccessoryItemReplicator);
VANTOR_REPLICA_TYPE_ID(ZActorReplicator);
VANTOR_REPLICA_TYPE_ID(ZItemReplicator);
VANTOR_REPLICA_TYPE_ID(ZVsTargetPicker);
VANTOR_REPLICA_TYPE_ID(ZCharacterGhostReplica);
VANTOR_REPLICA_TYPE_ID(ZPlayerCharacterGhostReplica);
VANTOR_REPLICA_TYPE_ID(ZHeroGameStateReplicator);
VANTOR_REPLICA_TYPE_ID(ZSubcontrollerReplica);
VANTOR_REPLICA_TYPE_ID(ZGameStateReplica);
VANTOR_REPLICA_TYPE_ID(ZContractEventReplicator);
VANTOR_REPLICA_TYPE_ID(ZNetSynchPointPlayerBase);
VANTOR_REPLICA_TYPE_ID(ZNetSynchPoint);
VANTOR_REPLICA_TYPE_ID(ZNetPlayerController);
VANTOR_REPLICA_TYPE_ID(ZPlayerRegistry);
VANTOR_REPLICA_TYPE_ID(ZLinkedEntityReplicaGhost);
VANTOR_REPLICA_TYPE_ID(ZLinkedEntityReplicator);
VANTOR_REPLICA_TYPE_ID(ZCharacterSpeakEntity);
VANTOR_REPLICA_TYPE_ID(ZEntityPropertyReplica);
VANTOR_REPLICA_TYPE_ID(ZNetGame);
VANTOR_REPLICA_TYPE_ID(ZPhysicsObjectReplica);
VANTOR_REPLICA_TYPE_ID(ZNetPlayer);
VANTOR_REPLICA_TYPE_ID(ZPhysicsSystemReplica);
#undef VANTOR_REPLICA_TYPE_ID
