/*
 * Turns a comparison such as "status=1" into an engine::FilterExpr. ParseFilter takes the text
 * apart without knowing the fields, and CompileFilter then finds the field in the dataset and
 * converts the constant by that field's type. The parsing helpers share one Reader: each skips
 * blanks first and leaves pos just behind what it took, so they must run in the order name,
 * operator, constant. Failures leave as exceptions, so a FilterExpr is returned only when all
 * steps succeeded.
 */
#include "data/filter.h"

#include <cctype>

#include "data/convert.h"
#include "data/convert_messages.h"
#include "data/dataset.h"
#include "data/db_errors.h"

namespace data {

namespace {

const char* const kSyntax = "Error in filter expression";

[[noreturn]] void SyntaxError() { DatabaseError(kSyntax); }

// Bytes from 0x80 up count as name characters, so a UTF-8 name can stand without brackets. The
// casts keep negative char values away from isalnum, which is undefined for them.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

struct Reader {
    // Held by reference, so the expression must outlive the Reader.
    const std::string& text;
    size_t pos = 0;
    void skipBlanks() {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    }
    bool atEnd() { skipBlanks(); return pos >= text.size(); }
    // Gives '\0' at the end, which lets callers test for a quote, bracket or sign without checking
    // the bounds first.
    char peek() const { return pos < text.size() ? text[pos] : '\0'; }
};

// Inside brackets everything up to the first ']' is taken as it stands, blanks included, so a
// bracketed name can't contain ']'. A bare name ends at the first character IsNameChar refuses.
// Empty names, "[]" among them, are syntax errors.
std::string ReadName(Reader& r) {
    r.skipBlanks();
    std::string name;
    if (r.peek() == '[') {
        ++r.pos;
        while (r.pos < r.text.size() && r.text[r.pos] != ']') name += r.text[r.pos++];
        if (r.pos >= r.text.size()) SyntaxError();
        ++r.pos;
    } else {
        // Refuses a bare name that begins with a digit, so "1=status" fails here; in brackets such
        // a name is allowed.
        if (std::isdigit(static_cast<unsigned char>(r.peek()))) SyntaxError();
        while (r.pos < r.text.size() && IsNameChar(r.text[r.pos])) name += r.text[r.pos++];
    }
    if (name.empty()) SyntaxError();
    return name;
}

std::string ReadOperator(Reader& r) {
    r.skipBlanks();
    // The two-character operators must come first. With "<" ahead of "<=", the text "<=5" would
    // match "<" and leave "=5", which ReadConstant refuses.
    static const char* const ops[] = {"<>", "<=", ">=", "=", "<", ">"};
    for (const char* op : ops) {
        std::string candidate = op;
        // At the end of the text pos equals the size, which compare accepts; nothing matches and
        // the syntax error follows.
        if (r.text.compare(r.pos, candidate.size(), candidate) == 0) {
            r.pos += candidate.size();
            return candidate;
        }
    }
    SyntaxError();
}

void ReadConstant(Reader& r, ParsedFilter& out) {
    r.skipBlanks();
    if (r.peek() == '\'') {
        ++r.pos;
        std::string value;
        for (;;) {
            if (r.pos >= r.text.size()) SyntaxError();
            char c = r.text[r.pos++];
            if (c == '\'') {
                // A quote followed by another one is part of the text: 'it''s' gives it's. A
                // single quote ends the constant.
                if (r.peek() != '\'') break;
                ++r.pos;
            }
            value += c;
        }
        out.kind = ParsedFilter::ConstantKind::Text;
        out.constant = value;
        return;
    }
    std::string number;
    if (r.peek() == '-' || r.peek() == '+') number += r.text[r.pos++];
    // At least one digit is needed, so "-" and "." fail while ".5" and "5." pass. A second point
    // or a letter ends the number: "1.2.3" reads as 1.2, and the rest then fails the end check in
    // ParseFilter.
    bool digits = false, point = false;
    while (r.pos < r.text.size()) {
        char c = r.text[r.pos];
        if (std::isdigit(static_cast<unsigned char>(c))) digits = true;
        else if (c == '.' && !point) point = true;
        else break;
        number += c;
        ++r.pos;
    }
    if (!digits) SyntaxError();
    out.kind = ParsedFilter::ConstantKind::Number;
    out.constant = number;
}

bool IsBlobOrBytes(TFieldType t) {
    switch (t) {
    case ftBytes: case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftNativeOle:
    case ftDbfOle: case ftTypedBinary: case ftHugeBlob: case ftHugeClob:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void TypeMismatch() { DatabaseError("Type mismatch in expression"); }

// With whole set, a value without a fraction becomes a 64-bit integer: "5" gives the integer 5,
// "5.5" stays a double. Without it the result is a double in every case.
engine::Value NumberValue(const std::string& text, bool whole) {
    double value = 0;
    // The constant is written with a point whatever the user's settings are.
    TFormatSettings pointSettings = FormatSettings();
    // Changes a local copy; the settings in force stay as they are.
    pointSettings.DecimalSeparator = ".";
    if (!TryStrToFloat(text, value, pointSettings)) TypeMismatch();
    if (whole && value == static_cast<double>(static_cast<std::int64_t>(value)))
        return static_cast<std::int64_t>(value);
    return value;
}

}  // namespace

ParsedFilter ParseFilter(const std::string& expression) {
    Reader r{expression};
    ParsedFilter out;
    out.fieldName = ReadName(r);
    out.op = ReadOperator(r);
    ReadConstant(r, out);
    if (!r.atEnd()) SyntaxError();
    return out;
}

engine::FilterExpr CompileFilter(const std::string& expression, const TDataSet& dataSet) {
    ParsedFilter parsed = ParseFilter(expression);
    TField* field = dataSet.FindField(parsed.fieldName);
    if (!field) DatabaseError(Format("Field '%s' not found", parsed.fieldName.c_str()), &dataSet);

    engine::FilterExpr out;
    // Takes the field's own spelling of the name, not the one typed in the expression.
    out.column = field->FieldName;
    out.op = parsed.op;
    const std::string& text = parsed.constant;
    const bool isText = parsed.kind == ParsedFilter::ConstantKind::Text;
    TFieldType type = field->DataType();
    // Comes before the switch, so these types fail whatever the constant is. ftVarBytes is not
    // among them and gets its own message below.
    if (IsBlobOrBytes(type)) TypeMismatch();
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString:
        // A bare number is compared as text too: for a text field, name=5 gives the constant "5".
        out.constant = text;
        break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        // Quotes don't matter here: '12' and 12 both go through NumberValue.
        out.constant = NumberValue(text, true);
        break;
    case ftFloat: case ftCurrency: case ftBCD:
        out.constant = std::get<double>(NumberValue(text, false));
        break;
    case ftBoolean:
        if (isText) {
            bool value = false;
            if (!TryStrToFieldBool(text, value)) TypeMismatch();
            out.constant = value;
        } else {
            // A bare number counts as true unless it is zero. The branch returning false is there
            // because the visitor must compile for the other kinds a Value can hold.
            out.constant = std::visit(
                [](auto v) -> bool {
                    if constexpr (std::is_arithmetic_v<decltype(v)>) return v != 0;
                    else return false;
                },
                NumberValue(text, false));
        }
        break;
    case ftDate:
        out.constant = StrToDate(text);
        break;
    case ftTime:
        out.constant = StrToTime(text);
        break;
    case ftDateTime:
        out.constant = StrToDateTime(text);
        break;
    case ftTimeStamp: {
        engine::DateTime value;
        if (!TryStrToDateTime(text, value, FormatSettings(), Today()))
            throw EConvertError(msg::InvalidSQLTimeStamp);
        out.constant = value;
        break;
    }
    case ftVarBytes: case ftLargeint:
        DatabaseError(Format("Constant is not correct type %s", text.c_str()));
    default:
        TypeMismatch();
    }
    return out;
}

}  // namespace data
