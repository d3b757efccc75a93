// Secrets: the login password and table passwords never show in an error text, in a file, in
// the process's arguments or environment; a table password is kept only as an Argon2id hash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/db_errors.h"
#include "engine/native/table_password.h"
#include "support/table_fixture.h"

extern char** environ;

namespace {

using testsupport::TableFixture;

const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where a secret must never be: files under dir, our arguments and our environment.
void ExpectNowhere(const std::string& secret, const std::string& dir) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            EXPECT_EQ(FileText(entry.path()).find(secret), std::string::npos) << entry.path();
    EXPECT_EQ(FileText("/proc/self/cmdline").find(secret), std::string::npos);
    for (char** e = environ; *e; ++e)
        EXPECT_EQ(std::string(*e).find(secret), std::string::npos) << "environment";
}

struct AnsweringUi : data::TUserInterface {
    std::vector<std::string> answers;  // one per dialog, then Cancel
    std::size_t asked = 0;
    bool Login(const std::string&, std::string&, std::string& password) override {
        if (asked >= answers.size()) return false;
        password = answers[asked++];
        return true;
    }
    bool TablePassword(data::TSession& session) override {
        if (asked >= answers.size()) return false;
        session.AddPassword(answers[asked++]);
        return true;
    }
    Pointer CurrentPointer() const override { return Pointer::Default; }
    void SetPointer(Pointer) override {}
};

struct UiScope {
    explicit UiScope(data::TUserInterface* ui) { data::SetUserInterface(ui); }
    ~UiScope() { data::SetUserInterface(nullptr); }
};

std::string OpenError(TableFixture& fixture) {
    try {
        fixture.MakeTable();
    } catch (const data::Exception& e) {
        return e.Message();
    }
    return {};
}

TEST(ReliabilitySecrets, TablePasswordsAreHashedAndNeverRepeated) {
    const std::string right = "Rett-Passord-4711", wrong = "Feil-Passord-0815";
    TableFixture fixture(2);
    ASSERT_EQ(engine::native::setTablePassword(fixture.DbPath(), right), engine::kOk);
    const std::string stored = FileText(engine::native::passwordFileFor(fixture.DbPath()));
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;

    AnsweringUi ui;
    UiScope scope(&ui);
    ui.answers = {wrong};  // a wrong password, then the dialog is cancelled
    const std::string refusal = OpenError(fixture);
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(refusal.find(wrong), std::string::npos) << refusal;

    ui.answers = {right};
    ui.asked = 0;
    data::Session().RemoveAllPasswords();
    EXPECT_EQ(OpenError(fixture), "");
    ExpectNowhere(right, fixture.Dir());
    ExpectNowhere(wrong, fixture.Dir());
}

TEST(ReliabilitySecrets, TheLoginPasswordIsNeverRepeated) {
    if (!Env("QUORVER_TEST_PG_HOST")) GTEST_SKIP() << "no test server";
    TableFixture fixture(0);
    std::ofstream(fixture.ConfigPath())
        << "[Drukomel]\nTYPE=POSTGRES\nHOST=" << Env("QUORVER_TEST_PG_HOST")
        << "\nPORT=" << Env("QUORVER_TEST_PG_PORT") << "\nDATABASE NAME=" << Env("QUORVER_TEST_PG_DB")
        << "\nUSER NAME=" << Env("QUORVER_TEST_PG_USER") << "\n";
    const std::string wrong = "Galt-Login-" + std::to_string(getpid());
    AnsweringUi ui;
    UiScope scope(&ui);
    ui.answers = {wrong};
    const std::string refusal = OpenError(fixture);
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(refusal.find(wrong), std::string::npos) << refusal;
    ExpectNowhere(wrong, fixture.Dir());

    // The right password: the connection is made (the table itself is missing here) and the
    // password is nowhere to be found afterwards.
    const std::string right = Env("QUORVER_TEST_PG_PASSWORD");
    const std::string saved = right;
    unsetenv("QUORVER_TEST_PG_PASSWORD");  // the test's own copy must not hide a leak
    ui.answers = {right};
    ui.asked = 0;
    const std::string missingTable = OpenError(fixture);
    EXPECT_EQ(missingTable.find(right), std::string::npos) << missingTable;
    ExpectNowhere(right, fixture.Dir());
    setenv("QUORVER_TEST_PG_PASSWORD", saved.c_str(), 1);
}

}  // namespace
