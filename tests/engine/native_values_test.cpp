// Values in the stored forms that other SQLite tools read, and values the engine cannot read.
#include "native_test_support.h"

#include <sqlite3.h>

#include "engine/native/value_codec.h"

using namespace engine;
using enginetest::TempDir;

namespace {

// Checks how values look in the file, past the engine: rows are written through a cursor and read
// back by storedText on its own connection. That helper returns the first column of the first row
// as text, followed by a bar and SQLite's type code, 1 for integer and 3 for text. The date and
// time functions are also tested alone, and the last test covers stored values that do not fit
// their column's type.
std::string storedText(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    std::string out = "(none)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        // Copied before the statement is finalized, since SQLite owns the text.
        out = t ? reinterpret_cast<const char*>(t) : "NULL";
        out += "|" + std::to_string(sqlite3_column_type(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace

TEST(NativeValues, DatesRoundTripThroughTheirDayNumbers) {
    // Day 0 is the first day of year 1.
    EXPECT_EQ(native::daysFromCivil(1, 1, 1), 0);
    for (auto [y, m, d] : {std::tuple{1, 1, 1}, {1899, 12, 30}, {2000, 2, 29}, {2024, 12, 31}, {9999, 12, 31}}) {
        int yy, mm, dd;
        native::civilFromDays(native::daysFromCivil(y, m, d), yy, mm, dd);
        EXPECT_EQ(std::tuple(yy, mm, dd), std::tuple(y, m, d));
    }
    Date date;
    // 2023 is no leap year. The next line shows that the month needs two digits.
    EXPECT_FALSE(native::parseDate("2023-02-29", date));
    EXPECT_FALSE(native::parseDate("2023-1-05", date));
    Time t;
    ASSERT_TRUE(native::parseTime("13:05:09.25", t));
    // The fraction is .25 of a second, so 250 ms and not 25; in all 47109250.
    EXPECT_EQ(t.msecs, ((13 * 60 + 5) * 60 + 9) * 1000 + 250);
    EXPECT_FALSE(native::parseTime("24:00:00", t));
}

TEST(NativeValues, StoredFormsAreReadableByOtherTools) {
    TempDir dir;
    const std::string file = dir.file("quorv.db");
    enginetest::execSql(file, "CREATE TABLE quorv (id INTEGER PRIMARY KEY, d DATE, t TIME,"
                              " dt DATETIME, b BOOLEAN, m MONEY, memo TEXT, bin BLOB)");
    std::unique_ptr<Cursor> c;
    ASSERT_EQ(enginetest::openCursor(dir.path, "quorv", c), kOk);
    Row row;
    c->initRecord(row);
    const std::int32_t day = native::daysFromCivil(2024, 3, 7);
    // The time is 30600 seconds and 5 ms, stored as 08:30:00.005. The bytes are given with their
    // length, or the leading zero byte would end the string.
    row.values = {std::int64_t{1}, Date{day}, Time{(8 * 3600 + 30 * 60) * 1000 + 5},
                  DateTime{day, 12 * 3600 * 1000}, true, 12.5, std::string("lang tekst"),
                  Bytes{std::string("\x00\x01\xff", 3)}};
    ASSERT_EQ(c->insertRecord(row), kOk);
    EXPECT_EQ(storedText(file, "SELECT d FROM quorv"), "2024-03-07|3");
    EXPECT_EQ(storedText(file, "SELECT t FROM quorv"), "08:30:00.005|3");
    EXPECT_EQ(storedText(file, "SELECT dt FROM quorv"), "2024-03-07 12:00:00|3");
    EXPECT_EQ(storedText(file, "SELECT b FROM quorv"), "1|1");

    Row back;
    ASSERT_EQ(c->setToBegin(), kOk);
    ASSERT_EQ(c->getNext(back), kOk);
    // Compares types as well as contents, so the boolean must come back as true and not as the
    // stored integer 1.
    EXPECT_EQ(back.values, row.values);
}

TEST(NativeValues, UnreadableValuesAreShownAndNeverWrittenBack) {
    TempDir dir;
    const std::string file = dir.file("quorv.db");
    // SQLite does not enforce declared types, so both odd values are stored as they are.
    enginetest::execSql(file, "CREATE TABLE quorv (id INTEGER PRIMARY KEY, dato DATE, status SMALLINT,"
                              " overskrift VARCHAR(20));"
                              "INSERT INTO quorv VALUES (1, '7. mars', 99999, 'old')");
    std::unique_ptr<Cursor> c;
    ASSERT_EQ(enginetest::openCursor(dir.path, "quorv", c), kOk);
    Row original;
    ASSERT_EQ(c->getNext(original), kOk);
    EXPECT_EQ(original.values[1], Value(Unreadable{"7. mars"}));
    // 99999 is above 32767, the largest SMALLINT; the value keeps its stored text for display.
    EXPECT_EQ(original.values[2], Value(Unreadable{"99999"}));

    ASSERT_EQ(c->getRecordLocked(original), kOk);
    Row updated = original;
    updated.values[3] = std::string("new");
    updated.values[1] = std::monostate{};  // not marked changed: must not be written
    // Only the title is marked, and the unreadable values do not stop the write-back.
    ASSERT_EQ(c->modifyRecord(original, updated, {false, false, false, true}), kOk);
    EXPECT_EQ(storedText(file, "SELECT dato FROM quorv"), "7. mars|3");
    // Still an integer, so it was not rewritten from its text form.
    EXPECT_EQ(storedText(file, "SELECT status FROM quorv"), "99999|1");
    EXPECT_EQ(storedText(file, "SELECT overskrift FROM quorv"), "new|3");
}
