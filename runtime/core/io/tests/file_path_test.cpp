#include <gtest/gtest.h>

#include "runtime/core/io/ZFilePath.h"

namespace {

std::string Text(const ZFilePath& path) { return std::string(path.ToString().CStr()); }

TEST(ZFilePath, ConstructionNormalises) {
    const struct {
        const char* m_pIn;
        const char* m_pOut;
    } cases[] = {
        {"C:\\Game\\data\\", "C:/Game/data"},
        {"/a/b/", "/a/b"},
        {"a//b///c", "a/b/c"},
        {"\\\\server\\share\\", "/server/share"},
        {"", ""},
        {"/", "/"},
        {"//", "/"},
        {"\\/\\", "/"},
        {"/home/user/game/", "/home/user/game"},
        {"name", "name"},
        {"assembly:/x\\y", "assembly:/x/y"},
    };
    for (const auto& c : cases) {
        const ZFilePath path(ZString::FromCString(c.m_pIn));
        EXPECT_EQ(Text(path), c.m_pOut) << c.m_pIn;
        EXPECT_EQ(path.m_path.m_value.Size(), strlen(c.m_pOut)) << c.m_pIn;
        EXPECT_GE(path.m_path.m_value.Capacity(), ZFilePath::kReservedCharacters) << c.m_pIn;
    }
    EXPECT_TRUE(ZFilePath().ToString().IsLiteral()); // the empty path gives the empty literal
}

TEST(ZFilePath, ParentFileNameAndComponents) {
    const ZFilePath path("a/b/c.txt");
    EXPECT_EQ(Text(path.GetParent()), "a/b");
    EXPECT_EQ(Text(path.GetFileName()), "c.txt");
    EXPECT_EQ(path.CountSeparators(), 2);
    EXPECT_EQ(Text(ZFilePath("file.txt").GetParent()), "");
    EXPECT_EQ(Text(ZFilePath("file.txt").GetFileName()), "file.txt");
    EXPECT_EQ(ZFilePath("file.txt").CountSeparators(), 0);
    EXPECT_EQ(ZFilePath().CountSeparators(), 0);

    const ZFilePath abc("a/b/c");
    const struct {
        int32_t m_n;
        const char* m_pComponent;
    } components[] = {{1, "a"}, {2, "b"}, {3, ""}, {4, ""}, {0, ""}, {-1, ""}};
    for (const auto& c : components) EXPECT_STREQ(abc.GetComponent(c.m_n).CStr(), c.m_pComponent) << c.m_n;
}

TEST(ZFilePath, StartsWithAndMakeRelativeNeedNoSeparatorBoundary) {
    const ZFilePath abc("a/b/c"), ab("a/b"), abcd("abcd"), abcWord("abc"), bc("a/bc");
    EXPECT_TRUE(abc.StartsWith(ZFilePath()));
    EXPECT_TRUE(ZFilePath().StartsWith(ZFilePath()));
    EXPECT_TRUE(abc.StartsWith(ab));
    EXPECT_TRUE(bc.StartsWith(ab));
    EXPECT_FALSE(abcWord.StartsWith(abcd));
    EXPECT_FALSE(ZFilePath("A/b").StartsWith(ab)); // case-sensitive

    EXPECT_EQ(Text(abc.MakeRelative(ab)), "c");
    EXPECT_EQ(Text(bc.MakeRelative(ab)), "c");
    EXPECT_EQ(Text(ab.MakeRelative(ab)), "");
    EXPECT_EQ(Text(ZFilePath("x/y").MakeRelative(ZFilePath("a"))), "x/y");
}

TEST(ZFilePath, CombineJoinsWithOneSeparator) {
    const struct {
        const char *m_pHead, *m_pTail, *m_pOut;
    } cases[] = {
        {"a", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"}, {"", "", ""}, {"a/b", "c/d.ini", "a/b/c/d.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Text(ZFilePath(c.m_pHead).Combine(ZFilePath(c.m_pTail))), c.m_pOut) << c.m_pHead << " + " << c.m_pTail;
    }
}

TEST(ZFilePath, IsAbsoluteMeansAColonAnywhere) {
    EXPECT_TRUE(ZFilePath("C:/x").IsAbsolute());
    EXPECT_TRUE(ZFilePath("assembly:/sound/global.bank").IsAbsolute());
    EXPECT_FALSE(ZFilePath("x/y").IsAbsolute());
    EXPECT_FALSE(ZFilePath().IsAbsolute());
}

// A leading '/' is the root of an absolute path (the form of every absolute path on Linux): it
// survives construction and every operation, so such paths never turn relative.
TEST(ZFilePath, KeepsTheRootOfAbsolutePaths) {
    const ZFilePath path("/home/user/main.ini");
    EXPECT_TRUE(path.IsAbsolute());
    EXPECT_TRUE(ZFilePath("/").IsAbsolute());
    EXPECT_FALSE(ZFilePath("home/user").IsAbsolute());
    EXPECT_EQ(Text(path.GetParent()), "/home/user");
    EXPECT_EQ(Text(path.GetParent().GetParent().GetParent()), "/");
    EXPECT_EQ(Text(ZFilePath("/").GetParent()), "");
    EXPECT_EQ(Text(ZFilePath("/").GetFileName()), "");
    EXPECT_EQ(Text(path.GetFileName()), "main.ini");
    EXPECT_TRUE(path.GetParent().IsAbsolute());

    EXPECT_EQ(Text(ZFilePath("/").Combine(ZFilePath("etc"))), "/etc");
    EXPECT_EQ(Text(path.GetParent().Combine(ZFilePath("sub/x.ini"))), "/home/user/sub/x.ini");
    EXPECT_EQ(Text(ZFilePath().Combine(ZFilePath("/etc"))), "/etc");

    // The remainder of MakeRelative is relative, whether or not the base is absolute.
    EXPECT_EQ(Text(path.MakeRelative(ZFilePath("/home"))), "user/main.ini");
    EXPECT_EQ(Text(path.MakeRelative(ZFilePath("/"))), "home/user/main.ini");
    EXPECT_EQ(Text(path.MakeRelative(ZFilePath())), "/home/user/main.ini");
    EXPECT_EQ(Text(ZFilePath("a/b/c").MakeRelative(ZFilePath("a/b"))), "c");

    // The Windows forms are unchanged.
    EXPECT_EQ(Text(ZFilePath("C:\\Game\\x.ini").GetParent()), "C:/Game");
    EXPECT_TRUE(ZFilePath("C:\\Game").IsAbsolute());
    EXPECT_EQ(Text(ZFilePath("C:/").GetParent()), "");
}

TEST(ZFilePath, CopiesComparisonAndOrder) {
    const ZFilePath a("a/b"), b("a/c"), prefix("a");
    ZFilePath copy(a);
    EXPECT_TRUE(copy == a);
    EXPECT_GE(copy.m_path.m_value.Capacity(), ZFilePath::kReservedCharacters);
    copy = b;
    EXPECT_TRUE(copy == b);
    EXPECT_TRUE(copy != a);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(prefix < a); // a shorter prefix orders first
    EXPECT_FALSE(a < a);
    // Bytes above 0x7F order after ASCII.
    EXPECT_TRUE(ZFilePath("a/z") < ZFilePath("a/\xC3\xA9"));
}

} // namespace
