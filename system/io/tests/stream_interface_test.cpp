// The stream interfaces are binary contracts: every stream implementation and every caller agree
// on the slot of each operation. These tests pin the slots and check that dispatch through the
// base interfaces reaches the implementation.
#include <gtest/gtest.h>

#include <cstring>

#include "system/io/IFormattedReader.h"
#include "system/io/IFormattedWriter.h"
#include "system/io/IInputStream.h"
#include "system/io/IOutputStream.h"
#include "system/io/ITextReader.h"
#include "system/io/ITextWriter.h"

namespace {

// Slot number of a virtual member function: the member-function pointer holds 1 + the byte
// offset of its slot in the virtual table (x86-64 ABI).
template <typename F>
int64_t SlotOf(F member) {
    struct {
        uintptr_t m_nPtr;
        ptrdiff_t m_nAdjust;
    } raw;
    static_assert(sizeof(raw) == sizeof(member));
    memcpy(&raw, &member, sizeof raw);
    EXPECT_EQ(raw.m_nPtr & 1, 1u) << "not a virtual function";
    return static_cast<int64_t>((raw.m_nPtr - 1) / sizeof(void*));
}

// The destructor occupies slots 0 and 1 (complete and deleting forms); the component operations
// follow in 2 to 5.
TEST(StreamInterfaces, InputOperationsFollowTheComponentOperationsInOrder) {
    EXPECT_EQ(SlotOf(&IComponentInterface::GetTypedSelf), 2);
    EXPECT_EQ(SlotOf(&IComponentInterface::QueryInterface), 5);
    const struct {
        int64_t m_nSlot;
        int64_t m_nExpected;
        const char* m_pName;
    } cases[] = {
        {SlotOf(&IInputStream::IsOpen), 6, "IsOpen"},
        {SlotOf(&IInputStream::CanSeek), 7, "CanSeek"},
        {SlotOf(&IInputStream::GetSize), 8, "GetSize"},
        {SlotOf(&IInputStream::GetPosition), 9, "GetPosition"},
        {SlotOf(&IInputStream::Close), 10, "Close"},
        {SlotOf(&IInputStream::GetErrorText), 11, "GetErrorText"},
        {SlotOf(&IInputStream::Skip), 12, "Skip"},
        {SlotOf(&IInputStream::Seek), 13, "Seek"},
        {SlotOf(&IInputStream::Read), 14, "Read"},
        {SlotOf(&IInputStream::ReadByte), 15, "ReadByte"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m_nSlot, c.m_nExpected) << c.m_pName;
}

TEST(StreamInterfaces, OutputOperationsFollowTheComponentOperationsInOrder) {
    const struct {
        int64_t m_nSlot;
        int64_t m_nExpected;
        const char* m_pName;
    } cases[] = {
        {SlotOf(&IOutputStream::IsOpen), 6, "IsOpen"},
        {SlotOf(&IOutputStream::Write), 7, "Write"},
        {SlotOf(&IOutputStream::Flush), 8, "Flush"},
        {SlotOf(&IOutputStream::Close), 9, "Close"},
        {SlotOf(&IOutputStream::CanSeek), 10, "CanSeek"},
        {SlotOf(&IOutputStream::Seek), 11, "Seek"},
        {SlotOf(&IOutputStream::GetErrorText), 12, "GetErrorText"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m_nSlot, c.m_nExpected) << c.m_pName;
}

TEST(StreamInterfaces, ReaderAndWriterOperationsFollowTheComponentOperationsInOrder) {
    const struct {
        int64_t m_nSlot;
        int64_t m_nExpected;
        const char* m_pName;
    } cases[] = {
        {SlotOf(&IFormattedReader::GetStream), 6, "IFormattedReader::GetStream"},
        {SlotOf(&IFormattedReader::ReadBytes), 7, "IFormattedReader::ReadBytes"},
        {SlotOf(&IFormattedReader::ReadValue), 8, "IFormattedReader::ReadValue"},
        {SlotOf(&IFormattedReader::Reserved), 9, "IFormattedReader::Reserved"},
        {SlotOf(&IFormattedWriter::WriteBytes), 6, "IFormattedWriter::WriteBytes"},
        {SlotOf(&IFormattedWriter::WriteValue), 7, "IFormattedWriter::WriteValue"},
        {SlotOf(&IFormattedWriter::Reserved), 8, "IFormattedWriter::Reserved"},
        {SlotOf(&ITextReader::GetStream), 6, "ITextReader::GetStream"},
        {SlotOf(&ITextReader::ReadLine), 7, "ITextReader::ReadLine"},
        {SlotOf(&ITextReader::Reserved), 8, "ITextReader::Reserved"},
        {SlotOf(&ITextWriter::GetStream), 6, "ITextWriter::GetStream"},
        {SlotOf(&ITextWriter::Write), 7, "ITextWriter::Write"},
        {SlotOf(&ITextWriter::WriteString), 8, "ITextWriter::WriteString"},
        {SlotOf(&ITextWriter::WriteLine), 9, "ITextWriter::WriteLine"},
        {SlotOf(&ITextWriter::Printf), 10, "ITextWriter::Printf"},
        {SlotOf(&ITextWriter::PrintfAndLog), 11, "ITextWriter::PrintfAndLog"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m_nSlot, c.m_nExpected) << c.m_pName;
}

// A stream larger than 4 GiB: positions, sizes and counts travel as 64-bit values end to end.
class ZHugeInputStream final : public IInputStream {
public:
    ZVariantRef GetTypedSelf() override { return ZVariantRef(nullptr, this); }
    int32_t AddRef() override { return -1; }
    int32_t Release() override { return 0; }
    void* QueryInterface(TypeID type) override {
        return type == IInputStream::StaticTypeID() || type == IBaseInputStream::StaticTypeID() ? this : nullptr;
    }
    bool IsOpen() override { return m_nPosition < kSize; }
    bool CanSeek() override { return true; }
    int64_t GetSize() override { return kSize; }
    int64_t GetPosition() override { return m_nPosition; }
    void Close() override {}
    ZString GetErrorText() override { return "huge"_zs; }
    int64_t Skip(int64_t count) override {
        m_nPosition += count;
        return count;
    }
    int64_t Seek(int64_t offset, int32_t origin) override {
        m_nPosition = origin == SEEK_ORIGIN_END ? kSize + offset : offset;
        return 0;
    }
    int64_t Read(void*, int64_t count) override { return count; }
    int32_t ReadByte() override { return -1; }

    static constexpr int64_t kSize = int64_t(6) << 30;
    int64_t m_nPosition = 0;
};

TEST(StreamInterfaces, SixtyFourBitPositionsPassThroughTheBaseInterface) {
    ZHugeInputStream stream;
    IBaseInputStream* base = &stream;
    EXPECT_EQ(base->Skip(int64_t(5) << 30), int64_t(5) << 30);
    EXPECT_EQ(base->GetPosition(), int64_t(5) << 30);
    EXPECT_EQ(base->Seek(-1, SEEK_ORIGIN_END), 0);
    EXPECT_EQ(base->GetPosition(), ZHugeInputStream::kSize - 1);
    EXPECT_EQ(static_cast<IInputStream*>(&stream)->Read(nullptr, int64_t(1) << 33), int64_t(1) << 33);
    EXPECT_TRUE(base->GetErrorText() == "huge");
}

} // namespace
