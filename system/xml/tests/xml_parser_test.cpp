// The XML parser component and the "System.XML" module: what the callback hears, errors and their
// positions, and the components made by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/io/ZBufferInputStream.h"
#include "runtime/core/io/ZBufferOutputStream.h"
#include "runtime/core/io/ZSharedBuffer.h"
#include "runtime/core/module/ZModuleManager.h"
#include "system/compression/ZCompressedInputStream.h"
#include "system/compression/ZCompressedOutputStream.h"
#include "system/xml/ZSXMLDocument.h"
#include "system/xml/ZSXMLParser.h"
#include "system/xml/ZSystemXMLModule.h"

namespace {

std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }

// Writes down every call.
class ZRecordingCallback final : public ISXMLParserCallback {
public:
    void StartElement(const ZString& name) override { m_Log.push_back("start " + Str(name)); }
    void EndElement(const ZString& name) override { m_Log.push_back("end " + Str(name)); }
    void Attribute(const ZString& name, const ZString& value) override {
        m_Log.push_back("attribute " + Str(name) + "=" + Str(value));
    }
    void CharacterData(const ZString& text) override { m_Log.push_back("text " + Str(text)); }
    void OnError(const ZString& message, uint32_t line, uint32_t column) override {
        m_Log.push_back("error " + Str(message) + " at " + std::to_string(line) + ":" + std::to_string(column));
    }
    std::vector<std::string> m_Log;
};

// A callback that keeps the base class's OnError, which does nothing.
class ZSilentCallback final : public ISXMLParserCallback {
public:
    void StartElement(const ZString&) override { ++m_nCalls; }
    void EndElement(const ZString&) override { ++m_nCalls; }
    void Attribute(const ZString&, const ZString&) override { ++m_nCalls; }
    void CharacterData(const ZString&) override { ++m_nCalls; }
    int m_nCalls = 0;
};

// An input stream over a copy of the text; release the result, then the buffer.
struct STextStream {
    explicit STextStream(const std::string& text) {
        if (!text.empty()) ZSharedBuffer::Resize(m_pBuffer, text.data(), text.size());
        m_pStream = CreateBufferInputStream(m_pBuffer);
    }
    ~STextStream() {
        m_pStream->Release();
        ZSharedBuffer::Release(m_pBuffer);
    }
    ZSharedBuffer* m_pBuffer = nullptr;
    ZBufferInputStream* m_pStream = nullptr;
};

std::vector<std::string> ParseLog(const std::string& text, bool* result = nullptr) {
    STextStream stream(text);
    ZRecordingCallback callback;
    ZSXMLParser parser;
    const bool parsed = parser.Parse(stream.m_pStream, &callback);
    if (result != nullptr) *result = parsed;
    return callback.m_Log;
}

} // namespace

TEST(XMLParser, ReportsElementsAttributesAndTextInDocumentOrder) {
    bool parsed = false;
    const std::vector<std::string> log = ParseLog(R"(<a x="1" y="two">hi<b/>&lt;</a>)", &parsed);
    EXPECT_TRUE(parsed);
    const std::vector<std::string> expected = {"start a", "attribute x=1", "attribute y=two", "text hi",
                                               "start b", "end b",         "text <",          "end a"};
    EXPECT_EQ(log, expected);
}

TEST(XMLParser, ReportsTheErrorMessageAndPosition) {
    bool parsed = true;
    const std::vector<std::string> log = ParseLog("<a>\n<b>\n</a>", &parsed);
    EXPECT_FALSE(parsed);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "error mismatched tag at 3:2");

    // Cut off after the start tags: both elements were reported before the error.
    const std::vector<std::string> cut = ParseLog("<a><b>", &parsed);
    EXPECT_FALSE(parsed);
    EXPECT_EQ(cut, (std::vector<std::string>{"start a", "start b", "error no element found at 1:6"}));
}

TEST(XMLParser, StreamsThatAreClosedOrMissingGiveNoElementFound) {
    ZSXMLParser parser;
    ZRecordingCallback callback;
    EXPECT_FALSE(parser.Parse(nullptr, &callback));
    EXPECT_EQ(callback.m_Log, (std::vector<std::string>{"error no element found at 1:0"}));

    STextStream drained("<a/>");
    char bytes[8];
    drained.m_pStream->Read(bytes, 4); // at its end: no longer open
    callback.m_Log.clear();
    EXPECT_FALSE(parser.Parse(drained.m_pStream, &callback));
    EXPECT_EQ(callback.m_Log, (std::vector<std::string>{"error no element found at 1:0"}));

    STextStream text("<a/>");
    EXPECT_FALSE(parser.Parse(text.m_pStream, nullptr)); // no callback: nothing to report to
}

TEST(XMLParser, TheDefaultErrorHandlerDoesNothing) {
    STextStream stream("<a><b></a>");
    ZSilentCallback callback;
    ZSXMLParser parser;
    EXPECT_FALSE(parser.Parse(stream.m_pStream, &callback));
    EXPECT_EQ(callback.m_nCalls, 2); // the two start tags; the mismatched end tag is the error
}

TEST(XMLParser, ReadsACompressedStream) {
    // The parser reads while the stream is open; a compressed stream stays open after it drained
    // its source, so the whole document arrives.
    std::string text = "<doc>";
    for (int i = 0; i < 2000; ++i) text += "<v n=\"" + std::to_string(i) + "\"/>";
    text += "</doc>";
    ZSharedBuffer* packed = nullptr;
    IOutputStream* sink = CreateBufferOutputStream(&packed);
    ZCompressedOutputStream* out = CreateCompressedOutputStream(sink);
    sink->Release();
    out->Write(text.data(), int64_t(text.size()));
    ASSERT_TRUE(out->Close());
    out->Release();
    ZBufferInputStream* source = CreateBufferInputStream(packed);
    ZCompressedInputStream* in = CreateCompressedInputStream(source, false);
    ZSXMLDocument document;
    EXPECT_TRUE(document.ParseStream(in)) << Str(document.GetErrorMessage());
    ASSERT_NE(document.GetRoot(), nullptr);
    EXPECT_EQ(document.GetRoot()->GetChildCount(), 2000);
    in->Release();
    source->Release();
    ZSharedBuffer::Release(packed);

    // Damaged compressed input ends the parse with an error rather than a crash.
    ZSharedBuffer* garbage = nullptr;
    const char junk[] = "\x78\x5e\xff\xff\xff\xff garbage";
    ZSharedBuffer::Resize(garbage, junk, sizeof(junk));
    in = CreateCompressedInputStream(garbage, false);
    EXPECT_FALSE(document.ParseStream(in));
    EXPECT_EQ(Str(document.GetErrorMessage()), "no element found");
    in->Release();
    ZSharedBuffer::Release(garbage);
}

TEST(XMLModule, MakesParsersAndDocumentsByName) {
    auto manager = std::make_unique<ZModuleManager>();
    ZSystemXMLModule module;
    ASSERT_TRUE(module.Initialize());
    ASSERT_TRUE(manager->RegisterModule(&module));
    EXPECT_STREQ(module.GetName().CStr(), "System.XML");
    EXPECT_EQ(module.GetComponentCount(), 2);

    auto* document = static_cast<ISXMLDocument*>(manager->FindComponent("System.XML.Document"_zs, ISXMLDocument::StaticTypeID()));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->AddRef(), -1);
    EXPECT_TRUE(document->ParseText("<r><c k=\"v\"/></r>"_zs));
    EXPECT_EQ(Str(document->GetRoot()->FindChild("c"_zs)->GetAttribute("k"_zs)), "v");
    EXPECT_NE(document->QueryInterface(TypeOf<ISXMLParserCallback>()), nullptr);
    EXPECT_EQ(document->QueryInterface(ISXMLParser::StaticTypeID()), nullptr);
    EXPECT_EQ(document->Release(), 0); // deletes the document and its tree

    auto* parser = static_cast<ISXMLParser*>(manager->FindComponent("System.XML.Parser"_zs, ISXMLParser::StaticTypeID()));
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->AddRef(), -1);
    STextStream stream("<only/>");
    ZRecordingCallback callback;
    EXPECT_TRUE(parser->Parse(stream.m_pStream, &callback));
    EXPECT_EQ(callback.m_Log, (std::vector<std::string>{"start only", "end only"}));
    EXPECT_EQ(parser->Release(), 0);

    EXPECT_EQ(manager->FindComponent("System.XML.Reader"_zs, ISXMLParser::StaticTypeID()), nullptr);
    module.Shutdown();
}
