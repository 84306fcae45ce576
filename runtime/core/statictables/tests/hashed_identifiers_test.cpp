// The two fixed-name hash rules: the values stored data and peers rely on, agreement with the
// engine's run-time hashes, and the sign extension of the keyword rule.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/core/config/Crc32.h"
#include "runtime/core/config/ZConfigCommand.h"
#include "runtime/core/containers/THashMap.h"
#include "runtime/core/reflection/TypeRegistration.h"
#include "runtime/core/statictables/HashedIdentifiers.h"
#include "runtime/core/string/ZString.h"

namespace {

// Check values, fixed when the program is built.
static_assert(NameID("Enabled") == 0x9F448218u && kPinID_Enabled == 0x9F448218u);
static_assert(NameID("Disabled") == 0x7D880CB5u && kPinID_Disabled == 0x7D880CB5u);
static_assert(NameID("Up") == 0xD610CAD2u && kPinID_Up == 0xD610CAD2u);
static_assert(NameID("Down") == 0xBCCD3F05u && kPinID_Down == 0xBCCD3F05u);
static_assert(NameID("123456789") == 0xCBF43926u && NameID("") == 0u);
static_assert(kKeywordID_ACTOR_DEAD == 0xCBCE1309u && kKeywordID_ACTOR_ALIVE == 0x5AB853C0u &&
              kKeywordID_ACTOR_PACIFIED == 0xE79DFC34u && kKeywordID_ACTOR_CLOTHED == 0x8FB73E28u &&
              kKeywordID_ACTOR_NAKED == 0x5474BC96u);
static_assert(KeywordID("") == 0x811C9DC5u);

TEST(HashedIdentifiers, NameIDsAgreeWithTheRuntimeCrcAndTheMemberIDs) {
    const std::string names[] = {"",           "x",          "Trans",       "Activated", "EnterCloset", "ExitCloset",
                                 "ZNetGame",   "ZNetPlayer", "lower case",  "\x80\xFF\x01", "caf\xC3\xA9",
                                 std::string(300, 'q')};
    for (const std::string& name : names) {
        EXPECT_EQ(NameID(name), Crc32(name.data(), name.size())) << name;
        EXPECT_EQ(NameID(name), TypeMemberID(name.c_str())) << name;
    }
    // No case folding: the pin "up" is not the pin "Up".
    EXPECT_NE(NameID("up"), kPinID_Up);
}

TEST(HashedIdentifiers, KeywordIDsAgreeWithTheStringHash) {
    const char* names[] = {"", "ACTOR_DEAD", "actor_dead", "\x80", "\xC3\xA9t\xC3\xA9", "a longer keyword name"};
    for (const char* name : names) {
        const uint32_t id = KeywordID(name);
        EXPECT_EQ(id, ZString::FromCString(name).Hash()) << name;
        EXPECT_EQ(id, HashBytesFnv1a(name, std::strlen(name))) << name;
    }
    // Keywords keep their case, unlike config names.
    EXPECT_NE(KeywordID("ACTOR_DEAD"), KeywordID("actor_dead"));
    EXPECT_NE(KeywordID("ACTOR_DEAD"), HashConfigName("ACTOR_DEAD"));
}

TEST(HashedIdentifiers, KeywordBytesAreSignExtended) {
    // 0x80 enters the hash as 0xFFFFFF80: the upper 24 bits change before the multiplication.
    EXPECT_EQ(KeywordID("\x80"), 0x04F3B29Fu);
    EXPECT_NE(KeywordID("\x80"), 0x850B939Fu); // the value with the byte taken unsigned
    EXPECT_EQ(KeywordID("\x7F"), (0x811C9DC5u ^ 0x7Fu) * 0x01000193u);
}

TEST(HashedIdentifiers, ReplicaTypeIDsAreTheirClassNamesAndAllDiffer) {
    const std::pair<uint32_t, const char*> ids[] = {
        {kReplicaTypeID_ZNetGame, "ZNetGame"},
        {kReplicaTypeID_ZNetPlayer, "ZNetPlayer"},
        {kReplicaTypeID_ZSubcontrollerReplica, "ZSubcontrollerReplica"},
        {kReplicaTypeID_ZNetSynchPoint, "ZNetSynchPoint"},
        {kReplicaTypeID_ZPhysicsSystemReplica, "ZPhysicsSystemReplica"},
    };
    for (const auto& [id, name] : ids) EXPECT_EQ(id, Crc32(name, std::strlen(name))) << name;

    const uint32_t all[] = {
        kReplicaTypeID_ZVsPickupsSpawnerReplica, kReplicaTypeID_ZSpatialGhostReplica,
        kReplicaTypeID_ZGameSetupSync, kReplicaTypeID_ZPIPGhostReplica,
        kReplicaTypeID_ZSniperChallengeScoringEventReplicator, kReplicaTypeID_ZQK5InputReplica,
        kReplicaTypeID_ZQK5MainCameraReplica, kReplicaTypeID_ZAccessoryItemReplicator,
        kReplicaTypeID_ZActorReplicator, kReplicaTypeID_ZItemReplicator, kReplicaTypeID_ZVsTargetPicker,
        kReplicaTypeID_ZCharacterGhostReplica, kReplicaTypeID_ZPlayerCharacterGhostReplica,
        kReplicaTypeID_ZHeroGameStateReplicator, kReplicaTypeID_ZSubcontrollerReplica,
        kReplicaTypeID_ZGameStateReplica, kReplicaTypeID_ZContractEventReplicator,
        kReplicaTypeID_ZNetSynchPointPlayerBase, kReplicaTypeID_ZNetSynchPoint,
        kReplicaTypeID_ZNetPlayerController, kReplicaTypeID_ZPlayerRegistry,
        kReplicaTypeID_ZLinkedEntityReplicaGhost, kReplicaTypeID_ZLinkedEntityReplicator,
        kReplicaTypeID_ZCharacterSpeakEntity, kReplicaTypeID_ZEntityPropertyReplica, kReplicaTypeID_ZNetGame,
        kReplicaTypeID_ZPhysicsObjectReplica, kReplicaTypeID_ZNetPlayer, kReplicaTypeID_ZPhysicsSystemReplica,
    };
    // A collision would make the replica manager take one class for another.
    EXPECT_EQ(std::set<uint32_t>(std::begin(all), std::end(all)).size(), std::size(all));
}

} // namespace
