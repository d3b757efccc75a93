// The component stream: round trip, the text form, and untrusted input.
#include <gtest/gtest.h>

#include "forms/stream/component_tree.h"

using namespace forms::stream;

namespace {

// One component tree exists here in three forms: this text, the node tree built by hand in
// Expected, and the bytes written from it. The first test checks that parsing, writing and reading
// agree on it. The others damage the text or the bytes and require a FormatError, or at least no
// other failure, from the two readers. The text covers the different kinds of value as well as
// nested and neighbouring objects.
const char* kText = R"(
object Main: TMain
  Left = 280
  Big = 5000000000
  Neg = -11
  Ratio = 1.25
  Caption = 'It''s ' + 'here'#33
  Align = alTop
  Active = True
  Flat = False
  Options = [dgEditing, dgTitles]
  Font.Style = []
  Lines = (
    'one'
    'two')
  object Child: TBox
    object Inner: TBox
    end
  end
  object Other: TBox
  end
end
)";

// Built from the innermost object outwards, because each node holds its children by value.
ObjectNode Expected() {
    ObjectNode inner{"TBox", "Inner", {}, {}};
    ObjectNode child{"TBox", "Child", {}, {inner}};
    ObjectNode other{"TBox", "Other", {}, {}};
    return ObjectNode{"TMain",
                      "Main",
                      {{"Left", Value::Int(280)},
                       {"Big", Value::Int(5000000000LL)},
                       {"Neg", Value::Int(-11)},
                       {"Ratio", Value::Float(1.25)},
                       {"Caption", Value::String("It's here!")},
                       {"Align", Value::Ident("alTop")},
                       {"Active", Value::Bool(true)},
                       {"Flat", Value::Bool(false)},
                       {"Options", Value::Set({"dgEditing", "dgTitles"})},
                       {"Font.Style", Value::Set({})},
                       {"Lines", Value::List({"one", "two"})}},
                      {child, other}};
}

std::vector<std::uint8_t> ValidStream() { return WriteBinary(Expected()); }

}  // namespace

TEST(Stream, TextParsesAndBinaryRoundTrips) {
    ObjectNode parsed = ParseText(kText);
    EXPECT_EQ(parsed, Expected());
    auto bytes = WriteBinary(parsed);
    // Without four bytes the signature could not be taken from the front, so the test stops here.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TPF0");
    EXPECT_EQ(ReadBinary(bytes.data(), bytes.size()), parsed);
}

TEST(Stream, TextErrorsNameTheLine) {
    // Each text breaks one rule of the grammar.
    const char* bad[] = {
        "object A: TA\n  Left = \nend",          // value missing
        "object A: TA\n  Left = 1\n",            // end missing
        "object A: TA\n  Caption = 'open\nend",  // unterminated string
        "object A: TA\nend\nobject B: TB\nend",  // two roots
        "object A: TA\n  S = [a b]\nend",        // set without comma
        "object A: TA\n  X = #999\nend",         // character code out of range
        "object A TA\nend",                      // neither ":" nor a property
    };
    for (const char* text : bad) {
        try {
            ParseText(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const FormatError& e) {
            // rfind with position 0 looks at the start alone, so this demands that the message
            // begins with "Line ".
            EXPECT_EQ(std::string(e.what()).rfind("Line ", 0), 0u) << e.what();
        }
    }
}

TEST(Stream, MalformedBytesGiveInvalidStreamFormat) {
    auto valid = ValidStream();
    std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'T', 'P', 'F'},
        {'T', 'P', 'F', '1', 5, 'T', 'M'},
        {'T', 'P', 'F', '0'},
    };
    // Every truncation of a valid stream.
    for (std::size_t n = 0; n < valid.size(); ++n)
        cases.emplace_back(valid.begin(), valid.begin() + n);
    // Trailing bytes after the root.
    auto trailing = valid;
    // A single zero byte is enough: the reader must use up the whole input, not merely find a
    // complete root.
    trailing.push_back(0);
    cases.push_back(trailing);
    // A string length far past the end.
    cases.push_back({'T', 'P', 'F', '0', 1, 'A', 0, 1, 'S', 0x07, 0xff, 0xff, 0xff, 0x7f});
    // An unknown value tag and a class name that is no identifier.
    cases.push_back({'T', 'P', 'F', '0', 1, 'A', 0, 1, 'S', 0x42, 0, 0});
    // The length and the characters are in order here, and what must be refused is a name
    // beginning with a digit.
    cases.push_back({'T', 'P', 'F', '0', 2, '1', 'A', 0, 0, 0});
    for (const auto& bytes : cases) {
        try {
            // For the empty case data() may be null, so the reader must look at the size before it
            // touches the bytes.
            ReadBinary(bytes.data(), bytes.size());
            ADD_FAILURE() << "accepted a stream of " << bytes.size() << " bytes";
        } catch (const FormatError& e) {
            EXPECT_STREQ(e.what(), "Invalid stream format");
        }
    }
}

TEST(Stream, GarbledBytesNeverCrash) {
    auto valid = ValidStream();
    // Starts after the four signature bytes, because damage there would be refused before the rest
    // is read.
    for (std::size_t i = 4; i < valid.size(); ++i) {
        for (std::uint8_t x : {std::uint8_t(0x00), std::uint8_t(0xff), std::uint8_t(0x07)}) {
            // A fresh copy each time, so exactly one position differs from the valid stream.
            auto bytes = valid;
            bytes[i] = x;
            try {
                // A changed byte may still give a readable tree, so both a result and a
                // FormatError are accepted. Any other exception fails the test.
                ReadBinary(bytes.data(), bytes.size());
            } catch (const FormatError&) {
            }
        }
    }
}

TEST(Stream, NestingIsBounded) {
    std::vector<std::uint8_t> bytes = {'T', 'P', 'F', '0'};
    // Each group of four bytes opens an object of class A with no name and no properties, so the
    // next group is read as its child. A reader recursing without a limit would go 100,000 levels
    // deep.
    for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {1, 'A', 0, 0});
    EXPECT_THROW(ReadBinary(bytes.data(), bytes.size()), FormatError);

    std::string deep;
    // Two levels beyond the limit, with a matching end for each object, so that depth is the sole
    // reason to refuse the text.
    for (int i = 0; i < kMaxDepth + 2; ++i) deep += "object A: TA\n";
    for (int i = 0; i < kMaxDepth + 2; ++i) deep += "end\n";
    EXPECT_THROW(ParseText(deep), FormatError);
}
