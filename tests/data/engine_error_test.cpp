// Composition of engine error messages from a status and an error stack.
#include <gtest/gtest.h>

#include <map>

#include "data/classes.h"
#include "data/db_errors.h"

namespace {

// Replaces the engine as the source of texts and counts every question, so a test can prove that
// none was asked. The counter is mutable because both methods are const.
struct FakeTexts : data::EngineTexts {
    std::map<engine::Status, std::string> texts;
    std::vector<engine::ErrorEntry> stack;
    mutable int asked = 0;
    std::string StatusText(engine::Status s) const override {
        ++asked;
        // An unknown status gives an empty text, which adds no line to the message.
        auto it = texts.find(s);
        return it == texts.end() ? std::string() : it->second;
    }
    engine::ErrorEntry ErrorEntry(int n) const override {
        ++asked;
        // Entries are numbered from 1. Beyond the last one a default entry comes back, and that
        // ends the reading of the stack.
        return n >= 1 && n <= static_cast<int>(stack.size()) ? stack[n - 1] : engine::ErrorEntry{};
    }
};

struct Case {
    const char* name;
    engine::Status status;
    bool active;
    std::map<engine::Status, std::string> texts;
    std::vector<engine::ErrorEntry> stack;
    const char* message;
    // Counts the status itself plus the stack entries read, not the lines of the message: the case
    // of repeated texts has 3 entries but one line.
    size_t entries;
};

TEST(EngineError, MessageFromStatusAndStack) {
    // Lines are trimmed, joined with CR LF, and dropped when they repeat an earlier one apart from
    // case. In the second case "Record locked." comes from the status, " Row changed.\t" from the
    // entry's status and "\r\n Table: quorv  " from its context, giving three clean lines from two
    // entries. When no text remains, the status is printed in hex, as in "Engine error $2B02".
    const Case cases[] = {
        {"own text only", 0x2A04, true, {{0x2A04, "Table does not exist."}}, {},
         "Table does not exist.", 1},
        {"stack adds status text and context, trimmed", 0x2801, true,
         {{0x2801, "Record locked."}, {0x2802, " Row changed.\t"}},
         {{0x2802, 0, "\r\n Table: quorv  "}},
         "Record locked.\r\nRow changed.\r\nTable: quorv", 2},
        {"duplicates differing in case give one line", 0x2601, true,
         {{0x2601, "Key violation."}},
         {{0x2601, 0, "KEY VIOLATION."}, {0x2601, 0, "key violation."}},
         "Key violation.", 3},
        {"server error: no status texts, server context only", 0x2EC4, true,
         {{0x2EC4, "General SQL error."}},
         {{0x2EC4, 23505, "duplicate key value"}, {0x2EC4, 0, ""}},
         "duplicate key value", 3},
        {"server error without context", 0x2EC4, true, {{0x2EC4, "General SQL error."}},
         {{0x2EC4, 0, ""}}, "Engine error $2EC4", 2},
        {"server code skips the entry's status text", 0x2E01, true,
         {{0x2E01, "I/O error."}, {0x2909, "Login failed."}},
         {{0x2909, 7, "password authentication failed"}},
         "I/O error.\r\npassword authentication failed", 2},
        {"end-of-stack status stops reading", 0x2E01, true, {{0x2E01, "I/O error."}},
         {{0x2A06, 0, "never"}, {0x2E01, 0, "never either"}}, "I/O error.", 1},
        {"nothing at all", 0x2B02, true, {}, {}, "Engine error $2B02", 1},
        {"engine not started", 0x2108, false, {{0x2108, "never asked"}}, {},
         "An error occurred while attempting to initialize the database engine (error $2108)", 1},
        {"already started is asked of the engine anyway", 0x2F01, false,
         {{0x2F01, "Already started."}}, {}, "Already started.", 1},
    };
    for (const Case& c : cases) {
        // All cases share the checks below, so a failure needs the case's name to tell which one
        // it was.
        SCOPED_TRACE(c.name);
        FakeTexts texts;
        texts.texts = c.texts;
        texts.stack = c.stack;
        data::EDBEngineError e = data::MakeEngineError(c.status, c.active, texts);
        EXPECT_EQ(e.Message(), c.message);
        EXPECT_EQ(e.Errors().size(), c.entries);
        // Compares the characters; EXPECT_EQ on C strings would compare pointers.
        EXPECT_STREQ(e.ClassName(), "EDBEngineError");
        // While the engine is not active its texts must not be asked for at all, even if one
        // exists, as in the "never asked" case. Status 0x2F01 is the exception and does go to the
        // engine.
        if (!c.active && c.status != 0x2F01) {
            EXPECT_EQ(texts.asked, 0);
        }
    }
}

TEST(DatasetError, PrefixOnlyForNamedComponents) {
    data::TComponent named(nullptr), unnamed(nullptr);
    named.SetName("NewsTable");
    // Returns the raised message, or "none" if DatabaseError came back without raising, so a
    // missing exception shows up as a wrong text.
    auto message = [](const std::string& text, const data::TComponent* c) {
        try {
            data::DatabaseError(text, c);
        } catch (const data::EDatabaseError& e) {
            return e.Message();
        }
        return std::string("none");
    };
    EXPECT_EQ(message("Dataset not in edit or insert mode", &named),
              "NewsTable: Dataset not in edit or insert mode");
    EXPECT_EQ(message("Field 'tekst' must have a value", &unnamed),
              "Field 'tekst' must have a value");
    EXPECT_EQ(message("x", nullptr), "x");
}

TEST(Check, SuccessRaisesNothing) {
    EXPECT_NO_THROW(data::Check(engine::kOk));
    EXPECT_THROW(data::Check(engine::kNoSuchTable), data::EDBEngineError);
}

}  // namespace
