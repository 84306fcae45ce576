#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/DefaultIniText.h" // the program's built-in text, as start-up hands it over
#include "runtime/core/config/ZIniFile.h"
#include "runtime/core/config/ZIniFileSection.h"
#include "runtime/core/config/tests/IniTestFiles.h"
#include "runtime/core/io/ZFilePath.h"

namespace {

using ini_test::TestFolder;

// An INI file object released at the end of the test.
struct SIni {
    ZIniFile* m_pFile = NewIniFile();
    ~SIni() { m_pFile->Release(); }
    ZIniFile* operator->() const { return m_pFile; }
};

std::string Value(ZIniFile* ini, const char* section, const char* key) {
    return ini->GetValue(ZString::FromCString(section), ZString::FromCString(key)).CStr();
}

std::vector<std::string> Strings(TIniEnumerator<ZString> e) {
    std::vector<std::string> out;
    for (; !e.IsDone(); e.Next()) out.push_back(e.Current().CStr());
    return out;
}

std::vector<std::string> SectionNames(ZIniFile* ini) {
    std::vector<std::string> out;
    for (IIniFileSection* section : ini->GetSections()) out.push_back(section->GetName().CStr());
    return out;
}

bool Load(ZIniFile* ini, const std::string& path) { return ini->LoadFile(ZFilePath(path.c_str())); }

TEST(ZIniFile, ParsesTheBuiltInDefaultText) {
    static_assert(sizeof(kDefaultIniText) - 1 == 437);
    SIni ini;
    EXPECT_TRUE(ini->ParseText(ZString::FromCString(kDefaultIniText)));
    EXPECT_EQ(SectionNames(ini.m_pFile), (std::vector<std::string>{"Vantor5", "application"}));
    EXPECT_EQ(Value(ini.m_pFile, "application", "SCENE_FILE"), "assembly:/_KVL/Scenes/Frontend/Boot.entity");
    EXPECT_EQ(Value(ini.m_pFile, "application", "PROJECT_PATH"), "../");
    EXPECT_EQ(Value(ini.m_pFile, "Vantor5", "usegamecontroller"), "1");
    EXPECT_FALSE(ini->GetValueBool("application"_zs, "NonInteractiveMode"_zs, true));
    EXPECT_TRUE(ini->GetValueBool("application"_zs, "ForceSteamAuthentication"_zs, false));
    EXPECT_TRUE(ini->GetValueBool("missing"_zs, "x"_zs, true));
    EXPECT_EQ(ini->GetSection("application"_zs)->GetValueInt("UseSteam"_zs, 7), 1);
    EXPECT_EQ(Strings(ini->GetConsoleCommands()),
              (std::vector<std::string>{"Render_ShowDebug 0", "UI_EnableMouseEvents 0"}));
    EXPECT_EQ(Strings(ini->GetSection("Vantor5"_zs)->GetKeys()), (std::vector<std::string>{"usegamecontroller"}));
    EXPECT_TRUE(Strings(ini->GetLoadedFiles()).empty()); // text from memory is no file
}

TEST(ZIniFile, LineRules) {
    const struct {
        const char* m_pText;
        const char* m_pSection;
        const char* m_pKey;
        const char* m_pValue;
    } cases[] = {
        {"a=1\n[s]\n", "s", "a", ""},                        // no section yet: ignored
        {"[s]\na=1\n", "s", "a", "1"},
        {"[s]\na=1\n[t]\n[s]\na+=2\n", "s", "a", "12"},      // a repeated header continues the section
        {"[s]\nb,=x\nb,=y\n", "s", "b", "x,y"},
        {"[s]\nc,=z\n", "s", "c", "z"},                       // no comma before the first part
        {"[s]\nd+=z\n", "s", "d", "z"},
        {"[s]\na = 1\na = 2\n", "s", "a", "2"},               // a repeated key replaces
        {"[s]\nkey = some value # note\n", "s", "key", "some value"},
        {"[s]\nurl=http://x/#anchor\n", "s", "url", "http://x/"},
        {"[s]\r\nk = v \r\n", "s", "k", "v"},                 // '\r' is white space
        {"[s]\n = empty key\n", "s", "", "empty key"},
        {"[s]\na=b=c\n", "s", "a", "b=c"},                     // the first '=' splits
        {"[s]\nx=1\nx += 2 3 \n", "s", "x", "12 3"},
        {"[ s ]\na=1\n", " s ", "a", "1"},                     // names are not trimmed
        {"[s]x\na=1\n", "s", "a", "1"},                        // text after the ']' is ignored
        {"[a]b]\nk=1\n", "a]b", "k", "1"},                     // up to the last ']'
        {"[]\nk=1\n", "", "k", "1"},
        {"[s]\n[t\nk=1\n", "s", "k", "1"},                     // '[' without ']' changes nothing
        {"[s]\nConsoleCmd a=1\n", "s", "ConsoleCmd a", "1"},   // a '=' makes it a key
        {"[s]\n#a=1\n", "s", "a", ""},
    };
    for (const auto& c : cases) {
        SIni ini;
        ini->ParseText(ZString::FromCString(c.m_pText));
        EXPECT_EQ(Value(ini.m_pFile, c.m_pSection, c.m_pKey), c.m_pValue) << c.m_pText;
        EXPECT_NE(ini->GetSection(ZString::FromCString(c.m_pSection)), nullptr) << c.m_pText;
    }
}

TEST(ZIniFile, SectionNamesAreExact) {
    SIni ini;
    ini->ParseText("[ s ]\na=1\n[S]\nb=2\n"_zs);
    EXPECT_EQ(ini->GetSection("s"_zs), nullptr);
    EXPECT_EQ(SectionNames(ini.m_pFile), (std::vector<std::string>{" s ", "S"}));
    EXPECT_EQ(Value(ini.m_pFile, "S", "a"), "");
}

TEST(ZIniFile, CollectsConsoleCommandsInOrderWhateverTheirCase) {
    SIni ini;
    ini->ParseText(
        "ConsoleCmd Before_Section 1\n"
        "[s]\n"
        "ConsoleCmd UI_EnableMouseEvents 0\n"
        "consolecmd second 2\n"
        "CONSOLECMD third\n"
        "ConsoleCmd\n"
        "ConsoleCmdX y\n"
        "[t]\n"
        "  cOnSoLeCmD fourth 4   # trailing comment\n"_zs);
    EXPECT_EQ(Strings(ini->GetConsoleCommands()),
              (std::vector<std::string>{"UI_EnableMouseEvents 0", "second 2", "third", "fourth 4"}));
    EXPECT_EQ(ini->GetSection("s"_zs)->GetKeys().CountRemaining(), 0); // commands are not keys

    ini->AddConsoleCommand("added 5"_zs);
    EXPECT_EQ(Strings(ini->GetConsoleCommands()).back(), "added 5");
}

TEST(ZIniFile, CurrentSectionPersistsBetweenParses) {
    SIni ini;
    ini->ParseText("[s]\na=1\n"_zs);
    ini->SetValue("other"_zs, "k"_zs, "v"_zs); // does not move the current section
    ini->ParseText("b=2\n"_zs);
    EXPECT_EQ(Value(ini.m_pFile, "s", "b"), "2");
    EXPECT_EQ(Value(ini.m_pFile, "other", "k"), "v");
    EXPECT_EQ(Value(ini.m_pFile, "other", "b"), "");
}

TEST(ZIniFile, SetValueCreatesAndReplaces) {
    SIni ini;
    EXPECT_STREQ(ini->SetValue("application"_zs, "Resolution"_zs, "1920x1080"_zs).CStr(), "1920x1080");
    EXPECT_STREQ(ini->SetValue("application"_zs, "Resolution"_zs, "800x600"_zs).CStr(), "800x600");
    EXPECT_EQ(Value(ini.m_pFile, "application", "Resolution"), "800x600");
    EXPECT_EQ(Value(ini.m_pFile, "application", "resolution"), ""); // keys are case-sensitive
    EXPECT_EQ(Value(ini.m_pFile, "nothing", "Resolution"), "");
    EXPECT_EQ(ini->CountSections(), 1);
}

TEST(ZIniFileSection, ValueReaders) {
    ZIniFileSection section("s"_zs);
    const struct {
        const char* m_pValue;
        bool m_bBool; // with default false
        bool m_bBoolDefaultTrue;
        int32_t m_nInt; // with default -7
    } cases[] = {
        {"", false, true, -7},
        {"1", true, true, 1},
        {"true", true, true, -7},
        {"TRUE", true, true, -7},
        {"tRuE", true, true, -7},
        {"0", false, false, 0},
        {"False", false, false, -7},
        {"yes", false, true, -7},
        {"10", false, true, 10},
        {"12abc", false, true, 12},
        {"  -42", false, true, -42},
        {"+5", false, true, 5},
        {"abc", false, true, -7},
        {"-", false, true, -7},
        {"2147483647", false, true, 2147483647},
        {"2147483648", false, true, -7},
        {"-2147483648", false, true, INT32_MIN},
        {"-2147483649", false, true, -7},
        {"99999999999999999999999", false, true, -7},
    };
    for (const auto& c : cases) {
        section.SetValue("k"_zs, ZString::FromCString(c.m_pValue));
        EXPECT_EQ(section.GetValueBool("k"_zs, false), c.m_bBool) << c.m_pValue;
        EXPECT_EQ(section.GetValueBool("k"_zs, true), c.m_bBoolDefaultTrue) << c.m_pValue;
        EXPECT_EQ(section.GetValueInt("k"_zs, -7), c.m_nInt) << c.m_pValue;
    }
    EXPECT_EQ(section.GetValueInt("missing"_zs, 3), 3);
    EXPECT_TRUE(section.GetValueBool("missing"_zs, true));
}

TEST(ZIniFileSection, KeysEnumerateInByteOrder) {
    SIni ini;
    ini->ParseText("[s]\nb=1\nB=2\na=3\n_=4\n"_zs);
    EXPECT_EQ(Strings(ini->GetSection("s"_zs)->GetKeys()), (std::vector<std::string>{"B", "_", "a", "b"}));
}

TEST(ZIniFile, IsASinglyOwnedComponent) {
    ZIniFile* ini = NewIniFile();
    EXPECT_EQ(ini->AddRef(), -1);
    EXPECT_EQ(ini->AddRef(), -1);
    EXPECT_EQ(ini->GetTypedSelf().GetTypeID(), ZIniFile::StaticTypeID());
    EXPECT_EQ(ini->GetTypedSelf().GetData(), static_cast<void*>(ini));
    EXPECT_EQ(ini->QueryInterface(ZIniFile::StaticTypeID()), static_cast<void*>(ini));
    EXPECT_EQ(ini->QueryInterface(IIniFile::StaticTypeID()), static_cast<void*>(static_cast<IIniFile*>(ini)));
    STypeID other{};
    EXPECT_EQ(ini->QueryInterface(&other), nullptr);
    ini->ParseText("[s]\na=1\n"_zs); // the sections go with the object
    EXPECT_EQ(static_cast<IComponentInterface*>(ini)->Release(), 0);
}

// ---- files ----------------------------------------------------------------------------------

TEST(ZIniFileLoad, ReadsContainersAndRefusesEverythingElse) {
    TestFolder folder;
    const std::string good = folder.WriteContainer("main.ini", "[s]\na=1\nConsoleCmd c 1\n");
    const std::string plain = folder.WritePlain("plain.ini", "[s]\nb=2\n");
    std::string container;
    {
        TArray<uint8_t> bytes;
        ASSERT_TRUE(WrapTextContainer("[s]\nd=4\n"_zs, bytes));
        container.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    }
    std::string damaged = container;
    damaged.back() ^= 0x01;
    std::string badSignature = container;
    badSignature[3] ^= 0x10;
    const std::string shortFile = folder.WritePlain("short.ini", container.substr(0, 19));
    const std::string damagedFile = folder.WritePlain("damaged.ini", damaged);
    const std::string signatureFile = folder.WritePlain("signature.ini", badSignature);
    const std::string emptyText = folder.WritePlain("header.ini", container.substr(0, 20));
    folder.MakeFolder("folder.ini");

    SIni ini;
    EXPECT_TRUE(Load(ini.m_pFile, good));
    EXPECT_FALSE(Load(ini.m_pFile, good)); // read into one object at most once
    for (const std::string& refused : {plain, shortFile, damagedFile, signatureFile, emptyText,
                                       folder / "folder.ini", folder / "missing.ini"}) {
        EXPECT_FALSE(Load(ini.m_pFile, refused)) << refused;
    }
    EXPECT_FALSE(ini->LoadFile(ZFilePath()));
    EXPECT_EQ(Value(ini.m_pFile, "s", "a"), "1");
    EXPECT_EQ(Value(ini.m_pFile, "s", "b"), ""); // nothing of the refused files
    EXPECT_EQ(Value(ini.m_pFile, "s", "d"), "");
    EXPECT_EQ(Strings(ini->GetConsoleCommands()), (std::vector<std::string>{"c 1"}));
    EXPECT_EQ(Strings(ini->GetLoadedFiles()), (std::vector<std::string>{good}));
}

TEST(ZIniFileLoad, LaterFilesMergeIntoEarlierText) {
    TestFolder folder;
    const std::string project = folder.WriteContainer("project.ini", "[application]\nA=project\nB=project\n");
    const std::string main = folder.WriteContainer("main.ini", "[application]\nB=main\nC+=x\n");
    SIni ini;
    ini->ParseText("[application]\nA=default\nC=c\n"_zs);
    EXPECT_TRUE(Load(ini.m_pFile, project));
    EXPECT_TRUE(Load(ini.m_pFile, main));
    EXPECT_EQ(Value(ini.m_pFile, "application", "A"), "project");
    EXPECT_EQ(Value(ini.m_pFile, "application", "B"), "main");
    EXPECT_EQ(Value(ini.m_pFile, "application", "C"), "cx");
    EXPECT_EQ(Strings(ini->GetLoadedFiles()), (std::vector<std::string>{project, main}));
}

TEST(ZIniFileLoad, IncludesAreLowerCasedAndRelativeToTheIncludingFile) {
    TestFolder folder;
    folder.MakeFolder("conf");
    folder.MakeFolder("conf/deeper");
    folder.WriteContainer("conf/sub.ini", "[sub]\nfrom=sub\n!include deeper/leaf.ini\n");
    folder.WriteContainer("conf/deeper/leaf.ini", "[leaf]\nfrom=leaf\n");
    folder.WriteContainer("conf/quoted name.ini", "value=quoted\n"); // goes to the current section
    folder.WriteContainer("absolute.ini", "[abs]\nfrom=absolute\n");
    const std::string top = folder.WriteContainer(
        "conf/top.ini",
        "[top]\n"
        "!Include Sub.ini\n"                                   // lower-cased: sub.ini
        "after=1\n"                                            // the include moved the section
        "[top]\n"
        "!include \"Quoted Name.ini\" trailing words\n"
        "!include " + folder.Path() + "/absolute.ini\n"        // an absolute Linux path
        "!include missing.ini\n"                               // ignored
        "!exclude sub.ini\n"                                   // not an include: ignored
        "!include\n"                                           // no path: ignored
        "[top]\n"
        "end=1\n");
    SIni ini;
    ASSERT_TRUE(Load(ini.m_pFile, top));
    EXPECT_EQ(Value(ini.m_pFile, "sub", "from"), "sub");
    EXPECT_EQ(Value(ini.m_pFile, "leaf", "from"), "leaf");
    EXPECT_EQ(Value(ini.m_pFile, "leaf", "after"), "1");
    EXPECT_EQ(Value(ini.m_pFile, "top", "value"), "quoted");
    EXPECT_EQ(Value(ini.m_pFile, "abs", "from"), "absolute");
    EXPECT_EQ(Value(ini.m_pFile, "top", "end"), "1");
    EXPECT_EQ(Strings(ini->GetLoadedFiles()),
              (std::vector<std::string>{top, folder / "conf/sub.ini", folder / "conf/deeper/leaf.ini",
                                        folder / "conf/quoted name.ini", folder / "absolute.ini"}));
}

TEST(ZIniFileLoad, IncludeFromTextInMemoryIsRelativeToTheWorkingFolder) {
    TestFolder folder;
    folder.WriteContainer("inc.ini", "[inc]\nk=1\n");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    SIni ini;
    ini->ParseText("!include inc.ini\n"_zs);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(Value(ini.m_pFile, "inc", "k"), "1");
    EXPECT_EQ(Strings(ini->GetLoadedFiles()), (std::vector<std::string>{"inc.ini"}));
}

// An include that names the including file again, however it is spelt, is read no second
// time; before paths were canonicalised and listed before parsing, each spelling recursed
// without end.
TEST(ZIniFileLoad, SelfIncludesUnderOtherSpellingsStop) {
    TestFolder folder;
    folder.MakeFolder("sub");
    const std::string self = folder.WriteContainer(
        "self.ini",
        "[s]\n"
        "n+=x\n"
        "!include self.ini\n"
        "!include ./self.ini\n"
        "!include sub/../self.ini\n"
        "!include .//sub/./..\\self.ini\n"
        "!include " + folder.Path() + "/sub/../self.ini\n");
    const std::string ping = folder.WriteContainer("ping.ini", "[p]\nn+=p\n!include sub/../pong.ini\n");
    folder.WriteContainer("pong.ini", "[p]\nn+=q\n!include ./sub/../ping.ini\n");

    SIni ini;
    ASSERT_TRUE(Load(ini.m_pFile, self));
    EXPECT_EQ(Value(ini.m_pFile, "s", "n"), "x"); // parsed once
    EXPECT_FALSE(Load(ini.m_pFile, folder / "sub/../self.ini"));
    ASSERT_TRUE(Load(ini.m_pFile, ping));
    EXPECT_EQ(Value(ini.m_pFile, "p", "n"), "pq");
    EXPECT_EQ(Strings(ini->GetLoadedFiles()), (std::vector<std::string>{self, ping, folder / "pong.ini"}));
}

TEST(ZIniFileLoad, IncludeNestingIsBounded) {
    TestFolder folder;
    const int files = ZIniFile::kMaxIncludeDepth + 4;
    for (int i = 0; i < files; ++i) {
        folder.WriteContainer("chain" + std::to_string(i) + ".ini",
                              "[chain]\nn+=.\n!include chain" + std::to_string(i + 1) + ".ini\n");
    }
    SIni ini;
    ASSERT_TRUE(Load(ini.m_pFile, folder / "chain0.ini"));
    EXPECT_EQ(Value(ini.m_pFile, "chain", "n"), std::string(ZIniFile::kMaxIncludeDepth, '.'));
    EXPECT_EQ(ini->GetLoadedFileList().Size(), uint32_t(ZIniFile::kMaxIncludeDepth));
    // The files beyond the bound were not read and can still be loaded on their own.
    EXPECT_TRUE(Load(ini.m_pFile, folder / ("chain" + std::to_string(ZIniFile::kMaxIncludeDepth) + ".ini")));
}

TEST(ZIniFile, CanonicalisesPaths) {
    const struct {
        const char* m_pIn;
        const char* m_pOut;
    } cases[] = {
        {"a/b.ini", "a/b.ini"},
        {"./a/./b.ini", "a/b.ini"},
        {"a/../b.ini", "b.ini"},
        {"a/x/../../b.ini", "b.ini"},
        {"../b.ini", "../b.ini"},
        {"../../a/../b.ini", "../../b.ini"},
        {"a\\.\\..\\b.ini", "b.ini"},
        {"/x/../b.ini", "/b.ini"},
        {"/../../b.ini", "/b.ini"},
        {"/", "/"},
        {"C:/game/../b.ini", "C:/b.ini"},
        {"C:/../b.ini", "C:/b.ini"},
        {"C:\\game\\.\\b.ini", "C:/game/b.ini"},
        {"a/..", ""},
        {"", ""},
        {"a..b/c.ini", "a..b/c.ini"},
        {".hidden/c.ini", ".hidden/c.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(CanonicaliseIniPath(ZFilePath(c.m_pIn)).ToString().CStr(), c.m_pOut) << c.m_pIn;
    }
}

} // namespace
