// The ring of records under the debug console's history and output.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/utilities/ZCyclicBuffer.h"

namespace {

std::vector<std::string> Records(const ZCyclicBuffer& buffer) {
    std::vector<std::string> records;
    buffer.ForEachRecord([&](const uint8_t* bytes, int32_t) { records.emplace_back(reinterpret_cast<const char*>(bytes)); });
    return records;
}

void Add(ZCyclicBuffer& buffer, const std::string& text) {
    uint8_t* record = buffer.Allocate(static_cast<int32_t>(text.size() + 1));
    ASSERT_NE(record, nullptr) << text;
    memcpy(record, text.c_str(), text.size() + 1);
}

TEST(CyclicBuffer, RefusesRecordsThatCanNeverFit) {
    ZCyclicBuffer buffer(64);
    EXPECT_EQ(buffer.GetFreeSpace(), 56);
    EXPECT_EQ(buffer.Allocate(57), nullptr);
    EXPECT_EQ(buffer.Allocate(-1), nullptr);
    EXPECT_NE(buffer.Allocate(56), nullptr);
    EXPECT_EQ(buffer.GetCount(), 1);

    ZCyclicBuffer none(4);
    EXPECT_EQ(none.GetCapacity(), 0);
    EXPECT_EQ(none.Allocate(0), nullptr);
}

TEST(CyclicBuffer, WrapsAroundAndDropsTheOldestFirst) {
    ZCyclicBuffer buffer(64);
    // Each record of 11 characters takes 12 bytes plus its 4-byte length.
    const char* texts[] = {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "dddddddddd", "eeeeeeeeee", "ffffffffff"};
    for (const char* text : texts) Add(buffer, text);
    const std::vector<std::string> records = Records(buffer);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back(), "ffffffffff");
    EXPECT_EQ(static_cast<int32_t>(records.size()) + buffer.GetDroppedCount(), 6);
    EXPECT_GT(buffer.GetDroppedCount(), 0);
    // The survivors are the newest ones, in order.
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i], texts[6 - records.size() + i]);

    // Many more writes of varying sizes keep the ring consistent.
    for (int i = 0; i < 100; ++i) Add(buffer, std::string(static_cast<size_t>(i % 40), char('a' + i % 26)));
    const std::vector<std::string> later = Records(buffer);
    EXPECT_EQ(later.back(), std::string(99 % 40, char('a' + 99 % 26)));
    EXPECT_EQ(static_cast<int32_t>(later.size()), buffer.GetCount());
}

} // namespace
