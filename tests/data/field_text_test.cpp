// The field classes' texts, conversions and messages, without a table: each case converts a
// text or a value through a field object made as a table would make it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "data/convert.h"
#include "data/db_errors.h"
#include "data/field.h"

namespace data {
namespace {

// Runs texts and values through field objects that have no table and compares the converted value,
// the shown text or the raised exception with the expected one. The fixture saves the shared
// format settings, pins today to 15 June 2025 and puts both back afterwards, so a test picks its
// locale by calling UseNorwegian or UseUs before it converts. RunCases drives the direction from
// text to value, while the display test goes the other way through TextOf. Fields get their name
// and size by hand, because messages quote the name and strings are cut to the size. The last test
// exercises the TFields list instead of a single field.
TFormatSettings NorwegianLike() {
    TFormatSettings fs;
    fs.DecimalSeparator = ",";
    fs.ThousandSeparator = ".";
    fs.CurrencyString = "kr";
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.DateSeparator = ".";
    // The "/" stands for DateSeparator, so 5 March 2025 comes out as "05.03.2025"; the day-first
    // order also makes the typed text "5.3" mean 5 March.
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongTimeFormat = "hh:mm:ss";
    return fs;
}

// Expects a real calendar date, since nothing here reports a failed encoding.
engine::Date D(int y, int m, int d) {
    engine::Date date;
    TryEncodeDate(y, m, d, date);
    return date;
}

// Hours are on the 24-hour clock, so 2:30 PM is T(14, 30); anything below a second is fixed at 0.
engine::Time T(int h, int m, int s = 0) {
    engine::Time time;
    TryEncodeTime(h, m, s, 0, time);
    return time;
}

// Pins the regional settings and the current day for one test.
class FieldText : public ::testing::Test {
protected:
    // The settings are saved before a test can replace them. The pinned day supplies the year a
    // short date leaves out: "5.3" reads as 5 March 2025 whenever the test runs.
    void SetUp() override {
        saved_ = FormatSettings();
        OverrideToday(D(2025, 6, 15));
    }
    // Without this, a decimal comma or the pinned June day would carry over into later tests in
    // the same process.
    void TearDown() override {
        FormatSettings() = saved_;
        OverrideToday(std::nullopt);
    }
    // Assigns through the reference that FormatSettings returns, so fields made earlier follow the
    // change too: the valid-character test switches locale and then sees the same field accept "."
    // instead of ",".
    void UseNorwegian() { FormatSettings() = NorwegianLike(); }
    // Default-constructed settings serve as the US locale, giving "$1,234.50" and "3/5/25".
    void UseUs() { FormatSettings() = TFormatSettings{}; }

    // The caller owns the field. Use it only for types that have a field class: CreateField
    // returns null for ftUnknown, ftADT and a few more, and the result is dereferenced at once.
    static std::unique_ptr<TField> Make(TFieldType type, int size = 0) {
        auto field = CreateField(nullptr, type);
        field->FieldName = "x";
        field->Size = size;
        return field;
    }

    // The message and class of what converting text raises ("" when nothing is raised).
    static std::string Failure(const TField& field, const std::string& text) {
        try {
            field.ValueFromText(text);
        } catch (const Exception& e) {
            return std::string(e.ClassName()) + ": " + e.Message();
        }
        return "";
    }

private:
    TFormatSettings saved_;
};

// A non-null failure decides how a row is checked; value is then not compared, and such rows carry
// kNull as filler.
struct TextCase {
    TFieldType type;
    const char* text;
    engine::Value value;  // the value written when the text is accepted
    const char* failure;  // else "Class: message"
};

void RunCases(const std::vector<TextCase>& cases) {
    for (const auto& c : cases) {
        auto field = CreateField(nullptr, c.type);
        field->FieldName = "x";
        // Given to every type alike, but it shows in the string rows, where "abcdef" is stored as
        // "abc".
        field->Size = 3;
        // All rows share the same assertion lines, so this trace is what tells which class and
        // text failed.
        SCOPED_TRACE(std::string(field->ClassName()) + " '" + c.text + "'");
        if (c.failure) {
            try {
                field->ValueFromText(c.text);
                // Reached when nothing was thrown. It records the failure without leaving the
                // loop, so the remaining rows still run.
                ADD_FAILURE() << "accepted";
            } catch (const Exception& e) {
                // Class and message are compared as one string, so the right text raised as the
                // wrong exception class fails too.
                EXPECT_EQ(std::string(e.ClassName()) + ": " + e.Message(), c.failure);
            }
        } else {
            // Equality covers the held type as well as the number, which is why rows spell out
            // std::int64_t{31}, 1.5 or true.
            EXPECT_EQ(field->ValueFromText(c.text), c.value);
        }
    }
}

const engine::Value kNull;

// Two different messages guard whole numbers. Text that does not parse as a 32-bit integer, such
// as "3000000000" or "12 " with its trailing blank, is "not a valid integer value". Text that
// parses but lies outside the narrower type, such as 32768 for ftSmallint, gets the message with
// the allowed range.
TEST_F(FieldText, WholeNumbersAndLogicals) {
    UseUs();
    // Empty text means null for numbers and logicals but stays an empty string for ftString.
    // Logicals accept a leading part of the word in either case, so "t" and "TR" are both true,
    // and "$" introduces hexadecimal digits.
    RunCases({
        {ftInteger, "-5", std::int64_t{-5}, nullptr},
        {ftInteger, "$1F", std::int64_t{31}, nullptr},
        {ftInteger, "", kNull, nullptr},
        {ftInteger, "12 ", kNull,
         "EDatabaseError: '12 ' is not a valid integer value for field 'x'"},
        {ftInteger, "3000000000", kNull,
         "EDatabaseError: '3000000000' is not a valid integer value for field 'x'"},
        {ftSmallint, "32767", std::int64_t{32767}, nullptr},
        {ftSmallint, "32768", kNull,
         "EDatabaseError: 32768 is not a valid value for field 'x'. The allowed range is "
         "-32768 to 32767"},
        {ftSmallint, "100000000", kNull,
         "EDatabaseError: 100000000 is not a valid value for field 'x'. The allowed range is "
         "-32768 to 32767"},
        {ftWord, "-1", kNull,
         "EDatabaseError: -1 is not a valid value for field 'x'. The allowed range is 0 to 65535"},
        {ftWord, "$FFFF", std::int64_t{65535}, nullptr},
        {ftAutoInc, "-2147483648", std::int64_t{-2147483648LL}, nullptr},
        {ftLargeint, "3000000000", std::int64_t{3000000000LL}, nullptr},
        {ftBoolean, "t", true, nullptr},
        {ftBoolean, "TR", true, nullptr},
        {ftBoolean, "f", false, nullptr},
        {ftBoolean, "FALSE", false, nullptr},
        {ftBoolean, "", kNull, nullptr},
        {ftBoolean, "yes", kNull,
         "EDatabaseError: 'yes' is not a valid boolean value for field 'x'"},
        {ftString, "", std::string(), nullptr},
        {ftString, "abcdef", std::string("abc"), nullptr},  // cut to Size 3, no message
        {ftString, "æøå ", std::string("æøå"), nullptr},    // characters, not bytes
    });
}

// Grouping is refused on input even though the display text writes it: "1.234,5" fails while
// "1234,5" gives 1234.5.
TEST_F(FieldText, NumbersUnderTheNorwegianLocale) {
    UseNorwegian();
    // The BCD row rounds to four decimals although RunCases sets Size to 3, so 1,23456 becomes
    // 1.2346.
    RunCases({
        {ftFloat, "1,5", 1.5, nullptr},
        {ftFloat, "-2,5E3", -2500.0, nullptr},
        {ftFloat, "", kNull, nullptr},
        {ftFloat, "1.5", kNull,
         "EDatabaseError: '1.5' is not a valid floating point value for field 'x'"},
        {ftCurrency, "1.234,5", kNull,
         "EDatabaseError: '1.234,5' is not a valid floating point value for field 'x'"},
        {ftCurrency, "1234,5", 1234.5, nullptr},
        {ftBCD, "1,23456", 1.2346, nullptr},
        {ftBCD, "x", kNull,
         "EDatabaseError: 'x' is not a valid floating point value for field 'x'"},
    });
}

// Date and time failures are EConvertError and leave out the field name, unlike the EDatabaseError
// of the number fields.
TEST_F(FieldText, DatesAndTimesUnderBothLocales) {
    UseNorwegian();
    // Two-digit years fall in either century: 30 gives 2030 and 80 gives 1980. A lone "14" is no
    // time, and 31 February is refused rather than rolled over into March.
    RunCases({
        {ftDate, "5.3", D(2025, 3, 5), nullptr},
        {ftDate, "5.3.30", D(2030, 3, 5), nullptr},
        {ftDate, "5.3.80", D(1980, 3, 5), nullptr},
        {ftDate, "", kNull, nullptr},
        {ftDate, "31.2.2025", kNull, "EConvertError: '31.2.2025' is not a valid date"},
        {ftTime, "14", kNull, "EConvertError: '14' is not a valid time"},
        {ftTime, "14:30", T(14, 30), nullptr},
        {ftDateTime, "5.3.2025 14:30", engine::DateTime{D(2025, 3, 5).days, T(14, 30).msecs},
         nullptr},
        {ftDateTime, "5.3.2025 x", kNull,
         "EConvertError: '5.3.2025 x' is not a valid date and time"},
        {ftTimeStamp, "x", kNull, "EConvertError: Could not parse SQL TimeStamp string"},
    });
    // Switching halfway shows that order and separator both come from the settings: "3/5" is now 5
    // March, and "5.3", accepted above, is refused.
    UseUs();
    // A time without a date is accepted for ftDateTime and leaves the day number at 0.
    RunCases({
        {ftDate, "3/5", D(2025, 3, 5), nullptr},
        {ftDate, "5.3", kNull, "EConvertError: '5.3' is not a valid date"},
        {ftTime, "2:30 PM", T(14, 30), nullptr},
        {ftDateTime, "2:30 PM", engine::DateTime{0, T(14, 30).msecs}, nullptr},
    });
}

TEST_F(FieldText, LargeObjectsAndBytesRefuseText) {
    // This covers the route for typed text. ValueFromString does accept content for ftMemo and
    // ftBlob, as a later test shows.
    for (TFieldType type : {ftMemo, ftBlob, ftGraphic, ftFmtMemo, ftBytes, ftVarBytes}) {
        auto field = Make(type);
        EXPECT_EQ(Failure(*field, "abc"), "EDatabaseError: Cannot access field 'x' as type Text")
            << field->ClassName();
    }
}

// The second argument of TextOf chooses the display text (true) or the edit text (false). Among
// these rows the two differ for money alone, where the edit text drops symbol, grouping and
// parentheses.
TEST_F(FieldText, DisplayAndEditTexts) {
    UseUs();
    struct Case {
        TFieldType type;
        engine::Value value;
        const char* display;
        const char* edit;
    };
    // The letter case of a large object's placeholder carries information: "(Memo)" is null,
    // "(MEMO)" has content. A date-time at exactly midnight omits its time, while one second later
    // it shows "12:00:01 AM". The sum 0.1 + 0.2 is not exactly 0.3 in binary, so its row checks
    // that formatting rounds the difference away.
    const Case us[] = {
        {ftInteger, std::int64_t{-5}, "-5", "-5"},
        {ftLargeint, std::int64_t{1234567890123}, "1234567890123", "1234567890123"},
        {ftInteger, kNull, "", ""},
        {ftFloat, 0.1 + 0.2, "0.3", "0.3"},
        {ftCurrency, 1234.5, "$1,234.50", "1234.50"},
        {ftCurrency, -1234.5, "($1,234.50)", "-1234.50"},
        {ftBCD, 1.23456, "1.2346", "1.2346"},
        {ftBoolean, true, "True", "True"},
        {ftBoolean, false, "False", "False"},
        {ftString, std::string("ab  "), "ab  ", "ab  "},  // blanks kept
        {ftDate, D(2025, 3, 5), "3/5/25", "3/5/25"},
        {ftTime, T(14, 30), "2:30:00 PM", "2:30:00 PM"},
        {ftDateTime, engine::DateTime{D(2025, 3, 5).days, 0}, "3/5/25", "3/5/25"},
        {ftDateTime, engine::DateTime{D(2025, 3, 5).days, T(0, 0, 1).msecs}, "3/5/25 12:00:01 AM",
         "3/5/25 12:00:01 AM"},
        {ftMemo, kNull, "(Memo)", "(Memo)"},
        {ftMemo, std::string("hello"), "(MEMO)", "(MEMO)"},
        {ftHugeClob, std::string("hello"), "(HUGECLOB)", "(HUGECLOB)"},
        {ftBlob, kNull, "(Blob)", "(Blob)"},
        {ftGraphic, engine::Bytes{"\x89PNG"}, "(GRAPHIC)", "(GRAPHIC)"},
        {ftTypedBinary, kNull, "(TypedBinary)", "(TypedBinary)"},
        {ftBytes, engine::Bytes{"ab"}, "(BYTES)", "(BYTES)"},
        {ftVarBytes, kNull, "(VarBytes)", "(VarBytes)"},
        // a value another tool stored in a form the column kind cannot hold
        {ftDate, engine::Unreadable{"next tuesday"}, "next tuesday", "next tuesday"},
        {ftInteger, engine::Unreadable{"12abc"}, "12abc", "12abc"},
    };
    for (const auto& c : us) {
        // Size is 0 here, yet "ab  " comes back whole: TextOf does not cut to Size as
        // ValueFromText does.
        auto field = Make(c.type);
        EXPECT_EQ(field->TextOf(c.value, true), c.display) << field->ClassName();
        EXPECT_EQ(field->TextOf(c.value, false), c.edit) << field->ClassName();
    }
    UseNorwegian();
    EXPECT_EQ(Make(ftFloat)->TextOf(-1.5, true), "-1,5");
    EXPECT_EQ(Make(ftCurrency)->TextOf(1234.5, true), "1.234,50 kr");
    // The edit text has to be free of grouping, because the currency field would refuse "1.234,50"
    // when it is typed back.
    EXPECT_EQ(Make(ftCurrency)->TextOf(1234.5, false), "1234,50");
    EXPECT_EQ(Make(ftDate)->TextOf(D(2025, 3, 5), true), "05.03.2025");
    EXPECT_EQ(Make(ftDateTime)->TextOf(engine::DateTime{D(2025, 3, 5).days, T(14, 30).msecs}, true),
              "05.03.2025 14:30:00");
}

// AsStringOf gives the stored content where TextOf gives a placeholder such as "(MEMO)".
TEST_F(FieldText, AsStringIsTheWholeContentOfLargeObjects) {
    UseNorwegian();
    auto memo = Make(ftMemo);
    const std::string text = "line one\r\nline two æøå";
    EXPECT_EQ(memo->AsStringOf(text), text);
    EXPECT_EQ(memo->ValueFromString(text), engine::Value(text));
    EXPECT_EQ(memo->ValueFromString(""), kNull);  // empty content is null
    auto blob = Make(ftBlob);
    EXPECT_EQ(blob->ValueFromString("ab"), engine::Value(engine::Bytes{"ab"}));
    // The explicit length 3 keeps the zero byte and the "b" after it; built from the bare literal,
    // the string would end at "a".
    EXPECT_EQ(blob->AsStringOf(engine::Bytes{std::string("a\0b", 3)}), std::string("a\0b", 3));
    // money as text reads back without symbol or grouping
    EXPECT_EQ(Make(ftCurrency)->AsStringOf(1234.5), "1234,5");
}

TEST_F(FieldText, WidthsAlignmentAndClasses) {
    struct Case {
        TFieldType type;
        const char* className;
        int width;
        TAlignment alignment;
    } cases[] = {
        {ftString, "TStringField", 7, taLeftJustify},
        {ftSmallint, "TSmallintField", 10, taRightJustify},
        {ftInteger, "TIntegerField", 10, taRightJustify},
        {ftWord, "TWordField", 10, taRightJustify},
        {ftAutoInc, "TAutoIncField", 10, taRightJustify},
        {ftLargeint, "TLargeintField", 15, taRightJustify},
        {ftFloat, "TFloatField", 10, taRightJustify},
        {ftCurrency, "TCurrencyField", 10, taRightJustify},
        {ftBCD, "TBCDField", 10, taRightJustify},
        {ftBoolean, "TBooleanField", 5, taLeftJustify},
        {ftDate, "TDateField", 10, taLeftJustify},
        {ftTime, "TTimeField", 10, taLeftJustify},
        {ftDateTime, "TDateTimeField", 18, taLeftJustify},
        {ftTimeStamp, "TSQLTimeStampField", 34, taLeftJustify},
        {ftBytes, "TBytesField", 10, taLeftJustify},
        {ftVarBytes, "TVarBytesField", 10, taLeftJustify},
        {ftMemo, "TMemoField", 10, taLeftJustify},
        {ftHugeClob, "TMemoField", 10, taLeftJustify},
        {ftGraphic, "TGraphicField", 10, taLeftJustify},
        {ftFmtMemo, "TBlobField", 10, taLeftJustify},
        {ftHugeBlob, "TBlobField", 10, taLeftJustify},
    };
    for (const auto& c : cases) {
        // Size 7 sets the width of the ftString row; the other rows expect their width regardless
        // of it.
        auto field = Make(c.type, 7);
        EXPECT_STREQ(field->ClassName(), c.className);
        EXPECT_EQ(field->DisplayWidth(), c.width) << c.className;
        EXPECT_EQ(field->Alignment, c.alignment) << c.className;
        EXPECT_EQ(field->IsBlob(), IsBlobType(c.type)) << c.className;
    }
    // These types have no field class, so callers of CreateField must be ready for null.
    for (TFieldType none : {ftUnknown, ftADT, ftArray, ftReference, ftDataSet})
        EXPECT_EQ(CreateField(nullptr, none), nullptr);

    // Precision 6 less Size 2 leaves 4 integer digits: 1234.5 fits, 12345 has five and shows the
    // overflow text. The default width is one more than Precision, here 7.
    auto bcd = Make(ftBCD, 2);
    bcd->Precision = 6;
    EXPECT_EQ(bcd->DisplayWidth(), 7);
    EXPECT_EQ(bcd->TextOf(1234.5, true), "1234.5");
    EXPECT_EQ(bcd->TextOf(12345.0, true), "BCD overflow");  // beyond 4 integer digits
    // An explicitly set width replaces the one derived from Precision.
    bcd->SetDisplayWidth(3);
    EXPECT_EQ(bcd->DisplayWidth(), 3);
}

TEST_F(FieldText, ValidCharactersFollowTheDecimalSeparator) {
    UseNorwegian();
    auto integer = Make(ftInteger), real = Make(ftFloat), bcd = Make(ftBCD), text = Make(ftString);
    for (char32_t ch : {U'0', U'9', U'+', U'-'}) {
        EXPECT_TRUE(integer->IsValidChar(ch));
        EXPECT_TRUE(real->IsValidChar(ch));
        EXPECT_TRUE(bcd->IsValidChar(ch));
    }
    EXPECT_FALSE(integer->IsValidChar(U','));
    EXPECT_FALSE(integer->IsValidChar(U'a'));
    EXPECT_TRUE(real->IsValidChar(U','));
    EXPECT_FALSE(real->IsValidChar(U'.'));
    EXPECT_TRUE(real->IsValidChar(U'E'));
    EXPECT_FALSE(bcd->IsValidChar(U'e'));
    EXPECT_TRUE(bcd->IsValidChar(U','));
    EXPECT_TRUE(text->IsValidChar(U'ø'));
    // The fields are not made again, so the check must read the separator at each call.
    UseUs();
    EXPECT_TRUE(real->IsValidChar(U'.'));
    EXPECT_FALSE(real->IsValidChar(U','));
}

TEST_F(FieldText, FieldWithoutTableIsNullAndRefusesWrites) {
    auto field = Make(ftInteger);
    // A required field that is null needs a value; setting ReadOnly further down lifts that
    // demand.
    field->Required = true;
    EXPECT_TRUE(field->IsNull());
    EXPECT_TRUE(field->NeedsValue());
    EXPECT_FALSE(field->CanModify());
    EXPECT_EQ(field->DisplayText(), "");
    EXPECT_THROW(field->SetText("5"), EDatabaseError);
    EXPECT_THROW(field->SetText("abc"), EDatabaseError);  // conversion fails first
    field->ReadOnly = true;
    EXPECT_FALSE(field->NeedsValue());
}

TEST(Fields, LookupIgnoresCaseAndMoveKeepsOrder) {
    TFields fields;
    for (const char* name : {"id", "Title", "body"}) {
        auto field = CreateField(nullptr, ftString);
        field->FieldName = name;
        fields.Add(std::move(field));
    }
    fields.Add(nullptr);  // a column without a field object adds nothing
    // Stops the test on a wrong count, because the indexing below relies on three entries.
    ASSERT_EQ(fields.Count(), 3);
    EXPECT_EQ(fields.FindField("TITLE"), fields[1]);
    EXPECT_EQ(fields.FindField("nope"), nullptr);
    // Keeps the object's address, so the checks after each move follow the field itself and not
    // its position.
    TField* body = fields[2];
    // Takes the entry out and inserts it, rather than swapping: id, Title, body becomes body, id,
    // Title, which puts id at 1.
    fields.Move(2, 0);
    EXPECT_EQ(fields.IndexOf(body), 0);
    EXPECT_EQ(fields[1]->FieldName, "id");
    fields.Move(0, 2);
    EXPECT_EQ(fields.IndexOf(body), 2);
    fields.Move(5, 0);  // out of range: ignored
    EXPECT_EQ(fields.IndexOf(body), 2);
}

}  // namespace
}  // namespace data
