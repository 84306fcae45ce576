// The "System.IO" module: its nine components created by qualified name through a module manager,
// with typed argument lists, and the refusal of bad arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/os/DebugOutputCapture.h"
#include "platform/os/tests/TempFolder.h"
#include "runtime/core/module/ZModuleManager.h"
#include "system/io/IFormattedReader.h"
#include "system/io/IFormattedWriter.h"
#include "system/io/ITextReader.h"
#include "system/io/ITextWriter.h"
#include "system/io/ZHashingOutputStream.h"
#include "system/io/ZMemoryInputStream.h"
#include "system/io/module/ZSystemIOModule.h"

namespace {

class SystemIOModule : public testing::Test {
protected:
    void SetUp() override {
        m_pManager = std::make_unique<ZModuleManager>();
        m_pManager->SetState(ZModuleManager::STATE_RUNNING); // registering initialises at once
        ASSERT_TRUE(m_pManager->RegisterModule(&m_Module));
    }
    void TearDown() override { m_Module.Shutdown(); }

    // A new component of the name, as the interface, from the arguments.
    template <typename Interface, typename... Arguments>
    Interface* Make(const char* name, const Arguments&... arguments) {
        const ZVariantRef values[] = {ZVariantRef(arguments)..., ZVariantRef()};
        return static_cast<Interface*>(m_pManager->FindComponent(ZString::FromCString(name), Interface::StaticTypeID(),
                                                                 int32_t(sizeof...(Arguments)), values));
    }

    std::unique_ptr<ZModuleManager> m_pManager;
    ZSystemIOModule m_Module;
};

TEST_F(SystemIOModule, RegistersItsNineComponents) {
    EXPECT_STREQ(m_Module.GetName().CStr(), "System.IO");
    EXPECT_TRUE(m_Module.IsInitialized());
    EXPECT_EQ(m_Module.GetComponentCount(), 9);
    const char* names[] = {"FileOutputStream",   "BinaryReader",        "BinaryWriter",
                           "TextReader",         "TextWriter",          "MemoryOutputStream",
                           "HashingOutputStream", "MemoryInputStream",  "FileInputStream"};
    for (const char* name : names) EXPECT_NE(m_Module.FindComponentInfo(ZString::FromCString(name)), nullptr) << name;
    EXPECT_EQ(m_pManager->FindComponent("System.IO.NoSuchStream"_zs, IInputStream::StaticTypeID()), nullptr);
}

TEST_F(SystemIOModule, MemoryStreamsTextAndHashingComponentsWorkTogether) {
    TArray<uint8_t> array;
    TArray<uint8_t>* target = &array;
    IOutputStream* memory = Make<IOutputStream>("System.IO.MemoryOutputStream", target);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->Write("0123456789", 10), 10);
    EXPECT_EQ(array.Capacity(), 30u); // the defaults: growth factor 3.0, no extra growth
    array.Clear();

    IOutputStream* hashing = Make<IOutputStream>("System.IO.HashingOutputStream", memory);
    ASSERT_NE(hashing, nullptr);
    ITextWriter* writer = Make<ITextWriter>("System.IO.TextWriter", hashing);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->WriteString("abc"_zs));
    auto* hash = static_cast<ZHashingOutputStream*>(hashing->QueryInterface(ZHashingOutputStream::StaticTypeID()));
    ASSERT_NE(hash, nullptr);
    EXPECT_EQ(hash->GetHash(), 0x352441C2u);
    EXPECT_EQ(hash->GetTotalBytes(), 3);
    ASSERT_TRUE(writer->WriteLine("!"_zs));
    EXPECT_EQ(std::string(array.Begin(), array.End()), "abc!\r\n");
    writer->Release();
    hashing->Release();
    memory->Release();

    // Read the text back line by line, over a range given as start and size.
    const uint8_t* start = array.Data();
    IInputStream* in = Make<IInputStream>("System.IO.MemoryInputStream", start, int32_t(array.Size()));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->GetSize(), 6);
    ITextReader* reader = Make<ITextReader>("System.IO.TextReader", in, int32_t(256));
    ASSERT_NE(reader, nullptr);
    in->Release(); // the reader keeps its own reference
    ZString line;
    EXPECT_TRUE(reader->ReadLine(line));
    EXPECT_STREQ(line.CStr(), "abc!");
    EXPECT_FALSE(reader->ReadLine(line));
    reader->Release();
}

TEST_F(SystemIOModule, MemoryInputStreamsTakeARangeOrTwoPointers) {
    const char text[] = "0123456789";
    const SMemoryRange range{text, text + 4};
    const char* begin = text;
    const char* end = text + 7;
    IInputStream* fromRange = Make<IInputStream>("System.IO.MemoryInputStream", range);
    IInputStream* fromPointers = Make<IInputStream>("System.IO.MemoryInputStream", begin, end);
    IInputStream* fromSize = Make<IInputStream>("System.IO.MemoryInputStream", begin, uint64_t(9));
    ASSERT_NE(fromRange, nullptr);
    ASSERT_NE(fromPointers, nullptr);
    ASSERT_NE(fromSize, nullptr);
    EXPECT_EQ(fromRange->GetSize(), 4);
    EXPECT_EQ(fromPointers->GetSize(), 7);
    EXPECT_EQ(fromSize->GetSize(), 9);
    auto* memory = static_cast<ZMemoryInputStream*>(fromRange->QueryInterface(ZMemoryInputStream::StaticTypeID()));
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetData(), reinterpret_cast<const uint8_t*>(text));
    fromRange->Release();
    fromPointers->Release();
    fromSize->Release();
}

TEST_F(SystemIOModule, BinaryReaderAndWriterTakeTheirFlag) {
    TArray<uint8_t> array;
    TArray<uint8_t>* target = &array;
    IOutputStream* out = Make<IOutputStream>("System.IO.MemoryOutputStream", target, 1.0f, uint32_t(64));
    ASSERT_NE(out, nullptr);
    IFormattedWriter* swapped = Make<IFormattedWriter>("System.IO.BinaryWriter", out); // flag defaults to true
    IFormattedWriter* plain = Make<IFormattedWriter>("System.IO.BinaryWriter", out, false);
    ASSERT_NE(swapped, nullptr);
    ASSERT_NE(plain, nullptr);
    const uint16_t value = 0x1234;
    ASSERT_TRUE(swapped->WriteValue(&value, TypeOf<uint16_t>()));
    ASSERT_TRUE(plain->WriteValue(&value, TypeOf<uint16_t>()));
    EXPECT_EQ(std::vector<uint8_t>(array.Begin(), array.End()), (std::vector<uint8_t>{0x12, 0x34, 0x34, 0x12}));
    EXPECT_EQ(array.Capacity(), 66u); // 2 x 1.0 + 64
    swapped->Release();
    plain->Release();
    out->Release();

    const uint8_t* start = array.Data();
    const uint8_t* end = start + array.Size();
    IInputStream* in = Make<IInputStream>("System.IO.MemoryInputStream", start, end);
    IFormattedReader* reader = Make<IFormattedReader>("System.IO.BinaryReader", in, int32_t(0));
    ASSERT_NE(reader, nullptr);
    uint16_t read = 0;
    ASSERT_TRUE(reader->ReadValue(&read, TypeOf<uint16_t>()));
    EXPECT_EQ(read, 0x3412);
    EXPECT_EQ(reader->GetStream(), in);
    reader->Release();
    in->Release();
}

TEST_F(SystemIOModule, FileStreamsTakeTheirPath) {
    platform_test::TempFolder folder;
    const ZString path = ZString::FromCString((folder / "sub/file.txt").c_str());
    IOutputStream* out = Make<IOutputStream>("System.IO.FileOutputStream", path);
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(out->IsOpen()) << out->GetErrorText().CStr();
    ASSERT_EQ(out->Write("line\n", 5), 5);
    EXPECT_TRUE(out->Close());
    out->Release();

    const std::string asText = folder / "sub/file.txt";
    const char* characters = asText.c_str();
    IInputStream* in = Make<IInputStream>("System.IO.FileInputStream", characters);
    ASSERT_NE(in, nullptr);
    ASSERT_TRUE(in->IsOpen());
    EXPECT_EQ(in->GetSize(), 5);
    in->Release();

    IInputStream* missing = Make<IInputStream>("System.IO.FileInputStream", "no/such/file");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->IsOpen());
    EXPECT_STREQ(missing->GetErrorText().CStr(), "Failed to open file 'no/such/file' for read - No such file or directory");
    missing->Release();
}

TEST_F(SystemIOModule, BadArgumentsMakeNoComponent) {
    platform::DebugOutputCapture capture;
    const int32_t number = 3;
    const ZString text = "x"_zs;
    const char* bytes = "abc";
    TArray<uint8_t> array;
    TArray<uint8_t>* target = &array;
    IInputStream* noStream = nullptr;
    EXPECT_EQ(Make<IInputStream>("System.IO.FileInputStream"), nullptr);
    EXPECT_EQ(Make<IInputStream>("System.IO.FileInputStream", number), nullptr);
    EXPECT_EQ(Make<IOutputStream>("System.IO.FileOutputStream", 2.0f), nullptr);
    EXPECT_EQ(Make<IFormattedReader>("System.IO.BinaryReader", number), nullptr);
    EXPECT_EQ(Make<IFormattedReader>("System.IO.BinaryReader", noStream), nullptr);
    EXPECT_EQ(Make<ITextReader>("System.IO.TextReader"), nullptr);
    EXPECT_EQ(Make<ITextWriter>("System.IO.TextWriter", text), nullptr);
    EXPECT_EQ(Make<IOutputStream>("System.IO.MemoryOutputStream", text), nullptr);
    EXPECT_EQ(Make<IOutputStream>("System.IO.MemoryOutputStream", target, text), nullptr);
    EXPECT_EQ(Make<IOutputStream>("System.IO.MemoryOutputStream", target, 1.0f, int32_t(-1)), nullptr);
    EXPECT_EQ(Make<IOutputStream>("System.IO.HashingOutputStream", number), nullptr);
    EXPECT_EQ(Make<IInputStream>("System.IO.MemoryInputStream", bytes), nullptr);
    EXPECT_EQ(Make<IInputStream>("System.IO.MemoryInputStream", bytes, int32_t(-1)), nullptr);
    EXPECT_EQ(Make<IInputStream>("System.IO.MemoryInputStream", number, number), nullptr);
    EXPECT_NE(capture.Text().find("System.IO.BinaryReader: argument 1 must be an input stream"), std::string::npos);

    // The right component asked for the wrong interface: none, and nothing leaks.
    EXPECT_EQ(Make<IOutputStream>("System.IO.MemoryInputStream", bytes, bytes + 3), nullptr);
    // An optional argument may be left out: a hashing stream without target.
    IOutputStream* alone = Make<IOutputStream>("System.IO.HashingOutputStream");
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(alone->IsOpen());
    alone->Release();
}

} // namespace
