// The XML document: the tree a parse builds, the searches, texts and attributes, parsing again,
// and malformed or hostile documents.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/core/io/ZBufferInputStream.h"
#include "system/xml/ZSXMLDocument.h"

namespace {

std::string Str(const ZString& s) { return std::string(s.CStr(), s.Length()); }
ZString Z(const std::string& s) { return ZString::FromBytes(s.data(), uint32_t(s.size())); }

// The attribute "id" of a node, or "(none)" for no node.
std::string IdOf(const ISXMLNode* node) { return node != nullptr ? Str(node->GetAttribute("id"_zs)) : "(none)"; }

std::vector<std::string> Ids(TSXMLEnumerator<ISXMLNode*> nodes) {
    std::vector<std::string> ids;
    for (; !nodes.IsDone(); nodes.Next()) ids.push_back(IdOf(nodes.Current()));
    return ids;
}

class XMLDocument : public testing::Test {
protected:
    ISXMLNode* Parse(const char* text) {
        EXPECT_TRUE(m_Document.ParseText(ZString::FromCString(text))) << Str(m_Document.GetErrorMessage());
        return m_Document.GetRoot();
    }
    ZSXMLDocument m_Document;
};

} // namespace

TEST_F(XMLDocument, BuildsTheTreeAndSelectsChildrenByName) {
    ISXMLNode* a = Parse(R"(<a><b id="1"/><c id="2" x="1"/><b id="3" y="Q"/></a>)");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Str(a->GetName()), "a");
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetChildCount(), 3);
    EXPECT_EQ(IdOf(a->FindChild("b"_zs)), "1");
    EXPECT_EQ(a->FindChild("d"_zs), nullptr);
    EXPECT_EQ(a->FindChild("b"_zs)->GetParent(), a);

    EXPECT_EQ(Ids(a->EnumerateChildren()), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Ids(a->SelectChildren("b"_zs)), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Ids(a->SelectChildren("*"_zs)), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(a->SelectChildren("x"_zs).IsDone());
    TSXMLEnumerator<ISXMLNode*> bs = a->SelectChildren("b"_zs);
    EXPECT_EQ(bs.CountRemaining(), 2);
    EXPECT_EQ(Ids(std::move(bs)), (std::vector<std::string>{"1", "3"})); // counting did not use the walk up

    int n = 0;
    for (ISXMLNode* child : a->SelectChildren("*"_zs)) n += child->GetName() == "c"_zs ? 10 : 1;
    EXPECT_EQ(n, 12);

    EXPECT_EQ(a->FindDescendantWithAttribute("b"_zs, "y"_zs, "q"_zs), nullptr);
    EXPECT_EQ(IdOf(a->FindDescendantWithAttribute("b"_zs, "y"_zs, "Q"_zs)), "3");
    EXPECT_EQ(IdOf(a->FindDescendantWithAttributeNoCase("b"_zs, "y"_zs, "q"_zs)), "3");
    EXPECT_EQ(a->FindDescendantWithAttributeNoCase("b"_zs, "y"_zs, "qq"_zs), nullptr);
    // An absent attribute reads as the empty text.
    EXPECT_EQ(IdOf(a->FindDescendantWithAttribute("c"_zs, "missing"_zs, ""_zs)), "2");
}

TEST_F(XMLDocument, FindDescendantSearchesEachChildsSubtreeBeforeTheChild) {
    ISXMLNode* a = Parse(R"(<a><b id="b"><c id="inner"/></b><c id="outer"/></a>)");
    EXPECT_EQ(IdOf(a->FindDescendant("c"_zs)), "inner");
    EXPECT_EQ(IdOf(a->FindDescendant("b"_zs)), "b");
    EXPECT_EQ(a->FindDescendant("a"_zs), nullptr); // the node itself is not tested

    ISXMLNode* nested = Parse(R"(<r><c id="1"><x><c id="3"/></x><c id="2"/></c><c id="4"/></r>)");
    EXPECT_EQ(IdOf(nested->FindDescendant("c"_zs)), "3");
    EXPECT_EQ(IdOf(nested->FindChild("c"_zs)->FindDescendant("c"_zs)), "3");
    EXPECT_EQ(IdOf(nested->FindDescendantWithAttribute("c"_zs, "id"_zs, "4"_zs)), "4");
}

TEST_F(XMLDocument, NamesCompareWithLetterCase) {
    ISXMLNode* root = Parse(R"(<Root><item id="upper" Key="1"/><Item id="lower"/></Root>)");
    EXPECT_EQ(IdOf(root->FindChild("item"_zs)), "upper");
    EXPECT_EQ(IdOf(root->FindChild("Item"_zs)), "lower");
    EXPECT_EQ(root->FindChild("ITEM"_zs), nullptr);
    EXPECT_EQ(Str(root->FindChild("item"_zs)->GetAttribute("key"_zs, "none"_zs)), "none");
    EXPECT_EQ(root->FindDescendantWithAttributeNoCase("ITEM"_zs, "id"_zs, "LOWER"_zs), nullptr);
}

TEST_F(XMLDocument, TextIsTheElementsOwnCharacterData) {
    ISXMLNode* a = Parse("<a>x<b>inner</b>y</a>");
    EXPECT_EQ(Str(a->GetText()), "xy");
    EXPECT_EQ(Str(a->FindChild("b"_zs)->GetText()), "inner");

    ISXMLNode* b = Parse("<t>\n  one &amp; <![CDATA[<two>]]>&#x41;\n  <e/>  </t>");
    EXPECT_EQ(Str(b->GetText()), "\n  one & <two>A\n    ");
    EXPECT_EQ(Str(b->FindChild("e"_zs)->GetText()), "");
}

TEST_F(XMLDocument, AttributesEnumerateInByteOrderOfTheirNames) {
    ISXMLNode* e = Parse(R"(<e zeta="1" alpha="2" Beta="3" a:ns="4"/>)");
    std::vector<std::string> pairs;
    for (TSXMLEnumerator<ISXMLNode::SAttribute> at = e->EnumerateAttributes(); !at.IsDone(); at.Next())
        pairs.push_back(Str(at.Current().m_key) + "=" + Str(at.Current().m_value));
    EXPECT_EQ(pairs, (std::vector<std::string>{"Beta=3", "a:ns=4", "alpha=2", "zeta=1"}));

    EXPECT_EQ(Str(e->GetAttribute("alpha"_zs)), "2");
    EXPECT_EQ(Str(e->GetAttribute("gamma"_zs)), "");
    EXPECT_EQ(Str(e->GetAttribute("gamma"_zs, "fallback"_zs)), "fallback");
    EXPECT_EQ(Str(e->GetAttribute("zeta"_zs, "fallback"_zs)), "1");
    EXPECT_TRUE(Parse("<e/>")->EnumerateAttributes().IsDone());
}

TEST_F(XMLDocument, ASecondParseReplacesTheFirstTree) {
    // The first tree is deleted by the second parse (the address sanitizer build reports a leak
    // otherwise), also when the second parse fails.
    Parse(R"(<first><a><b/></a><c/></first>)");
    ISXMLNode* second = Parse(R"(<second/>)");
    EXPECT_EQ(Str(second->GetName()), "second");
    EXPECT_EQ(second->GetChildCount(), 0);

    EXPECT_FALSE(m_Document.ParseText("<third><x>"_zs));
    ASSERT_NE(m_Document.GetRoot(), nullptr);
    EXPECT_EQ(Str(m_Document.GetRoot()->GetName()), "third");
    EXPECT_EQ(Parse("<fourth/>")->FindChild("x"_zs), nullptr);
    EXPECT_TRUE(m_Document.GetErrorMessage().IsEmpty()); // the error went with the failed parse
}

TEST_F(XMLDocument, ACutOffDocumentKeepsWhatWasBuiltAndTellsWhere) {
    EXPECT_FALSE(m_Document.ParseText("<a>\n  <b>text"_zs));
    EXPECT_FALSE(m_Document.GetErrorMessage().IsEmpty());
    EXPECT_EQ(m_Document.GetErrorLine(), 2u);
    EXPECT_EQ(m_Document.GetErrorColumn(), 9u);
    ISXMLNode* a = m_Document.GetRoot();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->FindChild("b"_zs), nullptr);
    EXPECT_EQ(Str(a->FindChild("b"_zs)->GetText()), "text");
}

TEST_F(XMLDocument, EmptyTextAndEmptyStreamsFindNoElement) {
    EXPECT_EQ(m_Document.GetRoot(), nullptr);
    EXPECT_FALSE(m_Document.ParseText(ZString()));
    EXPECT_EQ(Str(m_Document.GetErrorMessage()), "no element found");
    EXPECT_EQ(m_Document.GetRoot(), nullptr);

    EXPECT_FALSE(m_Document.ParseStream(nullptr));
    EXPECT_EQ(Str(m_Document.GetErrorMessage()), "no element found");
}

TEST_F(XMLDocument, MalformedDocumentsFailWithTheParsersMessage) {
    struct SCase {
        const char* m_pText;
        const char* m_pMessage;
    };
    const SCase kCases[] = {
        {"<a></b>", "mismatched tag"},
        {"<a/><b/>", "junk after document element"},
        {"<a x=1/>", "not well-formed (invalid token)"},
        {"<a>&nope;</a>", "undefined entity"},
        {"<a x=\"1\" x=\"2\"/>", "duplicate attribute"},
        {"<a><!-- never closed </a>", "unclosed token"},
        {"text only", "syntax error"},
        {"<a>\x01</a>", "not well-formed (invalid token)"},
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>", "unknown encoding"},
    };
    for (const SCase& c : kCases) {
        EXPECT_FALSE(m_Document.ParseText(ZString::FromCString(c.m_pText))) << c.m_pText;
        EXPECT_EQ(Str(m_Document.GetErrorMessage()), c.m_pMessage) << c.m_pText;
        EXPECT_EQ(m_Document.GetErrorLine(), 1u) << c.m_pText;
    }
}

TEST_F(XMLDocument, EntityExpansionAttacksAreStopped) {
    // Ten levels of tenfold expansion: a billion "lol"s if Expat let them through.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 10; ++i) {
        text += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) text += "&lol" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<lolz>&lol10;</lolz>\n";
    EXPECT_FALSE(m_Document.ParseText(Z(text)));
    EXPECT_NE(Str(m_Document.GetErrorMessage()).find("amplification"), std::string::npos)
        << Str(m_Document.GetErrorMessage());
    if (m_Document.GetRoot() != nullptr) {
        EXPECT_LT(m_Document.GetRoot()->GetText().Length(), 64u * 1024 * 1024);
    }
}

TEST_F(XMLDocument, ExternalEntitiesAreNotLoaded) {
    const char* text = "<!DOCTYPE a [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><a>&secret;</a>";
    m_Document.ParseText(ZString::FromCString(text));
    ASSERT_NE(m_Document.GetRoot(), nullptr);
    EXPECT_EQ(Str(m_Document.GetRoot()->GetText()), "");
}

TEST_F(XMLDocument, DeeplyNestedDocumentsAreSearchedAndDeletedWithoutRecursion) {
    const int kDepth = 200000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += "<n>";
    text += "<leaf/>";
    for (int i = 0; i < kDepth; ++i) text += "</n>";
    ISXMLNode* root = Parse(text.c_str());
    ASSERT_NE(root, nullptr);
    ISXMLNode* leaf = root->FindDescendant("leaf"_zs);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetParent()->GetChildCount(), 1);
    EXPECT_EQ(root->FindDescendant("none"_zs), nullptr);
    m_Document.Clear(); // deletes 200001 nested nodes
    EXPECT_EQ(m_Document.GetRoot(), nullptr);
}

TEST_F(XMLDocument, ParsesAStreamInManyPieces) {
    // Well beyond one 4096-byte read, with texts and tags cut at the piece borders.
    std::string text = "<list>";
    for (int i = 0; i < 3000; ++i) text += "<item id=\"" + std::to_string(i) + "\">value " + std::to_string(i) + "</item>\n";
    text += "</list>";
    ZSharedBuffer* buffer = nullptr;
    ASSERT_TRUE(ZSharedBuffer::Resize(buffer, text.data(), text.size()));
    ZBufferInputStream* stream = CreateBufferInputStream(buffer);
    EXPECT_TRUE(m_Document.ParseStream(stream));
    stream->Release();
    ZSharedBuffer::Release(buffer);

    ISXMLNode* list = m_Document.GetRoot();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetChildCount(), 3000);
    EXPECT_EQ(list->GetText().Length(), 3000u); // the line feeds between the items
    ISXMLNode* item = list->FindDescendantWithAttribute("item"_zs, "id"_zs, "2345"_zs);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Str(item->GetText()), "value 2345");
}

TEST_F(XMLDocument, DeclaredEncodingsArriveAsUtf8) {
    const char latin1[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><caf\xe9 n=\"\xe9t\xe9\">\xe0</caf\xe9>";
    ISXMLNode* root = Parse(latin1);
    EXPECT_EQ(Str(root->GetName()), "caf\xc3\xa9");
    EXPECT_EQ(Str(root->GetAttribute("n"_zs)), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Str(root->GetText()), "\xc3\xa0");
}
