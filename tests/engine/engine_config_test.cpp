// The engine's configuration file, aliases, status texts, the error stack and session passwords.
#include "native_test_support.h"

#include <stdlib.h>

#include <fstream>

#include "engine/config.h"

using namespace engine;
using enginetest::TempDir;

namespace {

// The engine is one instance shared by all tests in the process; what sets a test apart is its own
// directory and the environment variable that points to a configuration file there.
class EngineConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the name is set here. The file does not exist until a test calls write.
        config = dir.file("engine.ini");
        setenv("QUORVER_ENGINE_CONFIG", config.c_str(), 1);
        Engine::instance().start();
    }
    void TearDown() override { unsetenv("QUORVER_ENGINE_CONFIG"); }
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // engine reads the finished text.
    void write(const std::string& text) { std::ofstream(config, std::ios::trunc) << text; }

    TempDir dir;
    std::string config;
};

}  // namespace

TEST_F(EngineConfigTest, MalformedFilesNameTheFileAndLine) {
    struct Case {
        const char* text;
        // Counted from 1, with blank and comment lines included. A section without TYPE is
        // reported at its header, and a repeated section or key at its second appearance, even
        // when only the case differs.
        int line;
    };
    const Case cases[] = {
        {"TYPE=STANDARD\n", 1},
        {"[Drukomel]\nTYPE=STANDARD\nPATH /tmp\n", 3},
        {"; a comment\n[Drukomel]\nPATH=/tmp\n", 2},  // no TYPE
        {"[Drukomel]\nTYPE=STANDARD\n\n[drukomel]\nTYPE=STANDARD\n", 4},
        {"[Drukomel\nTYPE=STANDARD\n", 1},
        {"[ ]\n", 1},
        {"[Drukomel]\nTYPE=STANDARD\npath=/a\nPATH=/b\n", 4},
        {"[Drukomel]\nTYPE=STANDARD\n=x\n", 3},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        write(tc.text);
        AliasInfo info;
        // The same running engine is asked after each rewrite and must report the new mistake, so
        // a changed file takes effect without a restart.
        EXPECT_EQ(Engine::instance().describeAlias("Drukomel", info), kConfigError);
        ErrorEntry e = Engine::instance().errorEntry(1);
        EXPECT_EQ(e.status, kConfigError);
        EXPECT_NE(e.context.find("engine.ini:" + std::to_string(tc.line) + ":"), std::string::npos)
            << e.context;
        EXPECT_LE(e.context.size(), 128u);
    }
}

// The text mixes case and puts blanks around names and values on purpose. Names are matched
// without regard to case, blanks are trimmed, and "Standard" comes back as "STANDARD".
TEST_F(EngineConfigTest, DescribesAliasesAndOpensTheirTables) {
    std::filesystem::create_directory(dir.file("news"));
    enginetest::execSql(dir.file("news/quorv.db"), "CREATE TABLE quorv (id INTEGER PRIMARY KEY)");
    write("# aliases\n[Other]\ntype = postgres\nHOST=localhost\n\n"
          "[Drukomel]\n  Type = Standard \nPATH=news\nUSER NAME = redaktor\n");
    auto& eng = Engine::instance();
    AliasInfo info;
    ASSERT_EQ(eng.describeAlias("DRUKOMEL", info), kOk);
    EXPECT_EQ(info.name, "Drukomel");
    EXPECT_EQ(info.type, "STANDARD");
    ASSERT_NE(findParam(info.params, "user name"), nullptr);
    EXPECT_EQ(*findParam(info.params, "user name"), "redaktor");
    EXPECT_EQ(*findParam(info.params, "PATH"), dir.file("news"));  // relative to the file
    // The type has its own member in AliasInfo and is not repeated among the parameters.
    EXPECT_EQ(findParam(info.params, "TYPE"), nullptr);

    std::unique_ptr<Database> db;
    ASSERT_EQ(eng.openDatabase("Drukomel", OpenMode::ReadWrite, ShareMode::Shared, "", {}, db), kOk);
    EXPECT_FALSE(db->isServer());
    std::unique_ptr<Cursor> c;
    EXPECT_EQ(db->openTable("quorv", "", 0, OpenMode::ReadWrite, ShareMode::Shared, c), kOk);

    EXPECT_EQ(eng.describeAlias("Nowhere", info), kNoSuchAlias);
    // All three sections can be read, so the mistakes show only at opening, each with its own
    // status: a directory that does not exist, a type without a driver, and a STANDARD alias
    // without PATH.
    write("[Drukomel]\nTYPE=STANDARD\nPATH=/no/such/dir\n[Odd]\nTYPE=FLATFILE\n[Bare]\nTYPE=STANDARD\n");
    EXPECT_EQ(eng.openDatabase("Drukomel", OpenMode::ReadWrite, ShareMode::Shared, "", {}, db), kIoError);
    EXPECT_EQ(eng.openDatabase("Odd", OpenMode::ReadWrite, ShareMode::Shared, "", {}, db), kUnknownDriver);
    EXPECT_EQ(eng.openDatabase("Bare", OpenMode::ReadWrite, ShareMode::Shared, "", {}, db), kConfigError);
    std::filesystem::remove(config);
    // A missing file counts as one without aliases, not as a broken configuration.
    EXPECT_EQ(eng.describeAlias("Drukomel", info), kNoSuchAlias);
}

TEST_F(EngineConfigTest, WriteAliasAddsAndReplacesSections) {
    // Neither sub nor sub/dir exists yet; writeAlias has to create them.
    const std::string nested = dir.file("sub/dir/engine.ini");
    ASSERT_EQ(writeAlias(nested, {"Drukomel", "STANDARD", {{"PATH", "/data/a"}}}), kOk);
    ASSERT_EQ(writeAlias(nested, {"Second", "POSTGRES", {{"HOST", "db"}, {"USER NAME", "u"}}}), kOk);
    ASSERT_EQ(writeAlias(nested, {"drukomel", "STANDARD", {{"PATH", "/data/b"}}}), kOk);
    std::vector<AliasInfo> aliases;
    bool exists = false;
    ASSERT_EQ(readConfig(nested, aliases, exists), kOk);
    // Three writes but two sections: "drukomel" replaced "Drukomel" in its first place and left
    // "Second" as it was.
    ASSERT_EQ(aliases.size(), 2u);
    EXPECT_EQ(*findParam(aliases[0].params, "PATH"), "/data/b");
    EXPECT_EQ(aliases[1].type, "POSTGRES");
    EXPECT_EQ(*findParam(aliases[1].params, "USER NAME"), "u");
    // Nothing that would change the file's structure gets in.
    EXPECT_EQ(writeAlias(nested, {"Bad]", "STANDARD", {}}), kInvalidParameter);
    // Written as it stands, the line break in the value would start a new section called Evil.
    EXPECT_EQ(writeAlias(nested, {"X", "STANDARD", {{"PATH", "a\n[Evil]"}}}), kInvalidParameter);
    // "=" separates a name from its value in the file, so it cannot be part of a name.
    EXPECT_EQ(writeAlias(nested, {"X", "STANDARD", {{"A=B", "c"}}}), kInvalidParameter);
}

// Each step removes the variable that won before, which shows the order: QUORVER_ENGINE_CONFIG as
// a full path, then XDG_CONFIG_HOME, then .config under HOME.
TEST(EngineConfigPlace, FollowsTheEnvironment) {
    const char* home = getenv("HOME");
    // A copy is needed, since the pointer from getenv may no longer be valid once setenv has
    // changed HOME.
    const std::string savedHome = home ? home : "";
    setenv("QUORVER_ENGINE_CONFIG", "/x/engine.ini", 1);
    EXPECT_EQ(configFilePath(), "/x/engine.ini");
    unsetenv("QUORVER_ENGINE_CONFIG");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(configFilePath(), "/cfg/quorver/engine.ini");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/me", 1);
    EXPECT_EQ(configFilePath(), "/home/me/.config/quorver/engine.ini");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(EngineSession, StatusTextsErrorStackAndPasswords) {
    auto& eng = Engine::instance();
    // An earlier test in the same process may have started the shared engine, so it is stopped
    // first. Starting it twice afterwards is allowed and gives kOk both times.
    eng.stop();
    AliasInfo info;
    EXPECT_EQ(eng.describeAlias("Drukomel", info), kEngineNotStarted);
    EXPECT_EQ(eng.start(), kOk);
    EXPECT_EQ(eng.start(), kOk);

    // Runs through the whole range, not just the statuses with a name, so an unknown code must
    // keep to the 128 characters as well.
    for (unsigned s = 0x2100; s < 0x3000; ++s)
        ASSERT_LE(eng.statusText(static_cast<Status>(s)).size(), 128u) << s;
    EXPECT_FALSE(eng.statusText(kNoNextRow).empty());

    // The context of 304 characters must be cut to at most 128. fail fills entry 1 and addError
    // puts the next one behind it; entry 0 and entries past the end come back with status 0.
    eng.fail(kRecordLocked, 0, std::string(300, 'x') + "tail");
    eng.addError(kServerError, -42, "second");
    EXPECT_EQ(eng.errorEntry(1).status, kRecordLocked);
    EXPECT_LE(eng.errorEntry(1).context.size(), 128u);
    EXPECT_EQ(eng.errorEntry(2).serverCode, -42);
    EXPECT_EQ(eng.errorEntry(3).status, 0);
    EXPECT_EQ(eng.errorEntry(0).status, 0);

    eng.removeAllPasswords();
    // A password counts only up to 255 characters. Removal cuts its argument in the same way, so a
    // different tail after the same 255 characters still removes the stored one.
    const std::string longer = std::string(255, 'p') + "ignored";
    eng.addPassword(longer);
    ASSERT_EQ(eng.sessionPasswords().size(), 1u);
    EXPECT_EQ(eng.sessionPasswords()[0].size(), 255u);
    eng.removePassword(std::string(255, 'p') + "other tail");
    EXPECT_TRUE(eng.sessionPasswords().empty());
}
