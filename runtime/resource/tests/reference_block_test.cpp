// Reference blocks: the four stored layouts, flag conversion, and damaged blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/resource/PackageFormat.h"
#include "runtime/resource/ResourceReferenceWord.h"
#include "runtime/resource/ZResourceReferenceBlock.h"

namespace {

constexpr uint8_t kInstall = MakeResourceReferenceFlags(RESOURCE_REFERENCE_INSTALL_DEPENDENCY);
constexpr uint8_t kLoad = MakeResourceReferenceFlags(RESOURCE_REFERENCE_LOAD_DEPENDENCY);
constexpr uint8_t kWeak = MakeResourceReferenceFlags(RESOURCE_REFERENCE_WEAK);

struct SBlock {
    std::vector<uint8_t> m_aBytes;
    void U32(uint32_t v) { Raw(&v, 4); }
    void U64(uint64_t v) { Raw(&v, 8); }
    void Byte(uint8_t v) { m_aBytes.push_back(v); }
    void Name(const char* text) { Raw(text, std::strlen(text) + 1); }
    void Raw(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        m_aBytes.insert(m_aBytes.end(), b, b + n);
    }
};

const ZRuntimeResourceID kA = ZRuntimeResourceID::FromUInt64(0x00AA000000000001ull);
const ZRuntimeResourceID kB = ZRuntimeResourceID::FromUInt64(0x00BB000000000002ull);

bool Read(const SBlock& block, TArray<uint8_t>& flags, TArray<ZRuntimeResourceID>& ids, ZString& error) {
    return ZResourceReferenceBlock::Read(block.m_aBytes.data(), uint32_t(block.m_aBytes.size()), flags, ids, error);
}

TEST(ReferenceBlock, EveryLayoutReadsIdsAndTableFlags) {
    const ZRuntimeResourceID named = ZRuntimeResourceID::FromResourceID("assembly:/named/a.entity"_zs);
    const ZRuntimeResourceID other = ZRuntimeResourceID::FromResourceID("assembly:/named/b.entity"_zs);
    SBlock rawIds;
    rawIds.U32(2 | package_format::kReferenceRawFlagsBit | package_format::kReferenceIdsBit);
    rawIds.Byte(0x41); // raw flags are taken as they stand
    rawIds.Byte(kWeak);
    rawIds.U64(kA.GetID());
    rawIds.U64(kB.GetID());
    SBlock rawNames;
    rawNames.U32(2 | package_format::kReferenceRawFlagsBit);
    rawNames.Byte(kInstall);
    rawNames.Byte(kLoad);
    rawNames.Name("Assembly:/Named/A.entity"); // lower-cased before hashing
    rawNames.Name("assembly:/named/b.entity");
    SBlock storedBytes;
    storedBytes.U32(3 | package_format::kReferenceIdsBit);
    storedBytes.U64(kA.GetID());
    storedBytes.U64(kB.GetID());
    storedBytes.U64(kA.GetID());
    storedBytes.Byte(0xC4);
    storedBytes.Byte(0x80);
    storedBytes.Byte(0x00);
    SBlock flagWords;
    flagWords.U32(3);
    flagWords.U64(0xDEADBEEFDEADBEEFull); // not read
    flagWords.U32(0x04000000);
    flagWords.U32(0x80000000);
    flagWords.U32(0x00000001);
    flagWords.Name("assembly:/named/a.entity");
    flagWords.Name("assembly:/named/b.entity");
    flagWords.Name("assembly:/named/a.entity");

    struct SCase {
        const char* m_pName;
        const SBlock* m_pBlock;
        std::vector<uint8_t> m_aFlags;
        std::vector<ZRuntimeResourceID> m_aIds;
    };
    const SCase cases[] = {
        {"raw flags and ids", &rawIds, {0x41, kWeak}, {kA, kB}},
        {"raw flags and names", &rawNames, {kInstall, kLoad}, {named, other}},
        {"ids and stored flag bytes", &storedBytes, {kWeak, kInstall, kLoad}, {kA, kB, kA}},
        {"flag words and names", &flagWords, {kWeak, kInstall, kLoad}, {named, other, named}},
    };
    for (const SCase& c : cases) {
        TArray<uint8_t> flags;
        TArray<ZRuntimeResourceID> ids;
        flags.PushBack(0x77); // outputs are appended to
        ids.PushBack(ZRuntimeResourceID());
        ZString error;
        ASSERT_TRUE(Read(*c.m_pBlock, flags, ids, error)) << c.m_pName << ": " << error.CStr();
        ASSERT_EQ(flags.Size(), c.m_aFlags.size() + 1) << c.m_pName;
        for (size_t i = 0; i < c.m_aFlags.size(); ++i) {
            EXPECT_EQ(flags[uint32_t(i + 1)], c.m_aFlags[i]) << c.m_pName << " " << i;
            EXPECT_EQ(ids[uint32_t(i + 1)], c.m_aIds[i]) << c.m_pName << " " << i;
        }
    }
    // Names are recorded for printing.
    EXPECT_STREQ(named.ToString().CStr(), "assembly:/named/a.entity");
}

TEST(ReferenceBlock, StoredFlagsConvertToKinds) {
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagByte(0xC4), kWeak);
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagByte(0x40), kWeak);
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagByte(0x80), kInstall);
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagByte(0x00), kLoad);
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagWord(0xC4000000u), kWeak);
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagWord(0x80000000u), kInstall);
    EXPECT_EQ(ZResourceReferenceBlock::ConvertStoredFlagWord(0x00FFFFFFu), kLoad);
}

TEST(ReferenceBlock, EmptyBlockHoldsNoReferences) {
    TArray<uint8_t> flags;
    TArray<ZRuntimeResourceID> ids;
    ZString error;
    EXPECT_TRUE(ZResourceReferenceBlock::Read(nullptr, 0, flags, ids, error));
    SBlock zero;
    zero.U32(package_format::kReferenceIdsBit);
    EXPECT_TRUE(Read(zero, flags, ids, error));
    EXPECT_TRUE(flags.IsEmpty());
    EXPECT_TRUE(ids.IsEmpty());
}

TEST(ReferenceBlock, DamagedBlocksFailAndLeaveTheOutputsAlone) {
    SBlock shortCount;
    shortCount.Byte(1);
    SBlock tooMany;
    tooMany.U32(1000 | package_format::kReferenceIdsBit);
    tooMany.U64(kA.GetID());
    SBlock unterminated;
    unterminated.U32(1 | package_format::kReferenceRawFlagsBit);
    unterminated.Byte(kInstall);
    unterminated.Raw("assembly:/x", 11);
    SBlock climbing;
    climbing.U32(1 | package_format::kReferenceRawFlagsBit);
    climbing.Byte(kInstall);
    climbing.Name("assembly:/../../outside.entity");
    SBlock bracketClimb;
    bracketClimb.U32(1);
    bracketClimb.U64(0);
    bracketClimb.U32(0x80000000u);
    bracketClimb.Name("[assembly:/a/..].pc_entitytemplate");
    const std::pair<const char*, const SBlock*> cases[] = {
        {"no count word", &shortCount},   {"count beyond the block", &tooMany}, {"name without end", &unterminated},
        {"name climbing out", &climbing}, {"bracketed climb", &bracketClimb},
    };
    for (const auto& c : cases) {
        TArray<uint8_t> flags;
        TArray<ZRuntimeResourceID> ids;
        flags.PushBack(1);
        ZString error;
        EXPECT_FALSE(Read(*c.second, flags, ids, error)) << c.first;
        EXPECT_FALSE(error.IsEmpty()) << c.first;
        EXPECT_EQ(flags.Size(), 1u) << c.first;
        EXPECT_TRUE(ids.IsEmpty()) << c.first;
    }
    EXPECT_TRUE(ZResourceReferenceBlock::IsSafeResourcePath("assembly:/a..b/c.entity", 23));
    EXPECT_FALSE(ZResourceReferenceBlock::IsSafeResourcePath("..", 2));
}

} // namespace
