// Resource id texts: building and taking apart plain and derived ids.
#include <gtest/gtest.h>

#include "runtime/core/string/ZResourceID.h"

namespace {

ZResourceID Id(const char* text) { return ZResourceID(text); }

TEST(ResourceID, LowerCasesAndComparesIgnoringCase) {
    ZResourceID a = Id("Assembly:/Sound/Global.WwiseSoundBank");
    EXPECT_STREQ(a.GetURI().CStr(), "assembly:/sound/global.wwisesoundbank");
    EXPECT_TRUE(a == Id("ASSEMBLY:/sound/GLOBAL.wwisesoundbank"));
    EXPECT_FALSE(a == Id("assembly:/sound/global.other"));
}

TEST(ResourceID, MakeDerived) {
    const ZString base = ZString::FromLiteral("assembly:/common/globalresources.ini");
    ZResourceID plain = ZResourceID::MakeDerived(base, ZString::FromLiteral("resourceidx"), ZString(), ZString());
    EXPECT_STREQ(plain.GetURI().CStr(), "[assembly:/common/globalresources.ini].resourceidx");

    ZResourceID full = ZResourceID::MakeDerived(ZString::FromLiteral("assembly:/Repository/KVL.repo"),
                                                ZString::FromLiteral("REPO"),
                                                ZString::FromLiteral("AllFeatures"), GetPlatformName());
    EXPECT_STREQ(full.GetURI().CStr(), "[assembly:/repository/kvl.repo](allfeatures).pc_repo");
}

TEST(ResourceID, PartsOfADerivedId) {
    const ZResourceID id = Id("[assembly:/repository/kvl.repo](allfeatures).pc_repo");
    EXPECT_TRUE(id.IsDerived());
    EXPECT_STREQ(id.GetType().CStr(), "repo");
    EXPECT_STREQ(id.GetPlatform().CStr(), "pc");
    EXPECT_EQ(id.GetDerivationEnd(), 44); // after ')'
    EXPECT_EQ(id.GetURI()[43], ')');
    EXPECT_STREQ(id.GetRootResource().GetURI().CStr(), "assembly:/repository/kvl.repo");
}

TEST(ResourceID, TypeAndPlatformTable) {
    struct Case {
        const char* id;
        const char* type;
        const char* platform;
    };
    const Case cases[] = {
        {"assembly:/a/b.entity", "entity", ""},
        {"assembly:/a.b/c", "", ""}, // a '/' follows the last '.'
        {"assembly:/a/b.", "", ""},
        {"[a.b].pc_", "", "pc"},
        {"[a.b]._x", "x", ""},
        {"[[a.b].c].pc_x_y", "x_y", "pc"},
        {"", "", ""},
        {"[a.b](p.q)", "", ""},
    };
    for (const Case& c : cases) {
        ZResourceID id = Id(c.id);
        EXPECT_STREQ(id.GetType().CStr(), c.type) << c.id;
        EXPECT_STREQ(id.GetPlatform().CStr(), c.platform) << c.id;
    }
}

TEST(ResourceID, DerivationEndAndMatching) {
    struct Case {
        const char* id;
        int32_t end;
    };
    const Case cases[] = {
        {"assembly:/a.b", 0}, {"[a].b", 3},      {"[[a].b](x).c", 10}, {"[a(b)].c", 6},
        {"[a", 0},            {"[a](b.c", 3},    {"[a](b)(c).d", 6},
    };
    for (const Case& c : cases) EXPECT_EQ(Id(c.id).GetDerivationEnd(), c.end) << c.id;

    const ZResourceID id = Id("x[a[b]c]");
    EXPECT_EQ(id.FindMatching(0, '[', ']'), 7);
    EXPECT_EQ(id.FindMatching(2, '[', ']'), 5);
    EXPECT_EQ(id.FindMatching(0, '(', ')'), -1);
    EXPECT_EQ(Id("[").FindMatching(0, '[', ']'), -1);
    EXPECT_EQ(Id("[[a]").FindMatching(0, '[', ']'), -1);
}

TEST(ResourceID, ReplaceExtensionAndQuery) {
    EXPECT_STREQ(Id("assembly:/a/b.entity").ReplaceExtension(ZString::FromLiteral("PC_X")).GetURI().CStr(),
                 "assembly:/a/b.pc_x");
    EXPECT_STREQ(Id("assembly:/a/b").ReplaceExtension(ZString::FromLiteral("pc_x")).GetURI().CStr(),
                 "assembly:/a/b.pc_x");
    EXPECT_STREQ(Id("[a.b](p).t").ReplaceExtension(ZString::FromLiteral("u")).GetURI().CStr(), "[a.b](p).u");

    EXPECT_STREQ(Id("[a?b.c](p?q).t?x=1").WithoutQuery().GetURI().CStr(), "[a?b.c](p?q).t");
    EXPECT_STREQ(Id("assembly:/a.b?c").WithoutQuery().GetURI().CStr(), "assembly:/a.b");
    EXPECT_STREQ(Id("assembly:/a.b").WithoutQuery().GetURI().CStr(), "assembly:/a.b");
}

TEST(ResourceID, RootResource) {
    EXPECT_STREQ(Id("[[assembly:/x.a].b](p).c").GetRootResource().GetURI().CStr(), "assembly:/x.a");
    EXPECT_STREQ(Id("assembly:/plain.a").GetRootResource().GetURI().CStr(), "assembly:/plain.a");
    EXPECT_STREQ(Id("[assembly:/open.a").GetRootResource().GetURI().CStr(), "assembly:/open.a");
    EXPECT_STREQ(Id("[[[").GetRootResource().GetURI().CStr(), "");
}

TEST(ResourceID, PartsOfLiteralIdsAreViews) {
    // A literal id without upper case stays literal; its tail parts share its characters.
    const ZResourceID id(ZString::FromLiteral("[a.b].pc_type"));
    ASSERT_TRUE(id.GetURI().IsLiteral());
    ZString type = id.GetType();
    EXPECT_TRUE(type.IsBorrowed());
    EXPECT_EQ(type.CStr(), id.GetURI().CStr() + 9);
    EXPECT_TRUE(id.GetPlatform().IsOwned());
}

TEST(ResourceID, PlatformNameAndStoragePrefix) {
    EXPECT_STREQ(GetPlatformName().CStr(), "pc");
    EXPECT_TRUE(GetPlatformName().IsLiteral());
    EXPECT_STREQ(GetTemporaryOnlineStoragePrefix().CStr(), "temporaryOnlineStorage:");
}

} // namespace
