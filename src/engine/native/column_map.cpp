/*
 * Turns the type text of a column declaration into an engine column description. The text is first
 * normalised and split into a base name and the numbers in its parentheses. The base name is then
 * tried against lists of exact names, and after those against SQLite-like substring rules, so the
 * order of the tests decides the outcome. Nothing is kept between calls, and a name that matches
 * nothing still gets a description, of kind Other.
 */
#include "engine/native/column_map.h"

#include <cctype>
#include <vector>

#include "engine/text_util.h"

namespace engine::native {

namespace {

struct Parsed {
    std::string base;       // upper case, single blanks, no arguments
    // A position without digits is stored as 0, so "()" gives one argument of 0 and hasArgs set.
    std::vector<int> args;  // numbers inside the parentheses
    bool hasArgs = false;
};

// For " character  varying (40)" the base becomes "CHARACTER VARYING" and args becomes {40}. The
// base ends at the first parenthesis, and the arguments end at the first closing one or at the end
// of the text.
Parsed parse(const std::string& declared) {
    Parsed p;
    std::string upper = toUpperAscii(declared);
    auto open = upper.find('(');
    // Without a parenthesis open is npos, and substr then takes the whole text.
    std::string head = upper.substr(0, open);
    bool blank = false;
    for (char c : trimmed(head)) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        // A run of blanks is held back until the next visible character, so it shrinks to one
        // blank.
        if (blank && !p.base.empty()) p.base += ' ';
        blank = false;
        p.base += c;
    }
    if (open != std::string::npos) {
        p.hasArgs = true;
        // -1 means that no digit has been seen yet for this argument. Characters other than digits
        // and commas are skipped.
        long value = -1;
        for (std::size_t i = open + 1; i < upper.size() && upper[i] != ')'; ++i) {
            char c = upper[i];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                if (value < 0) value = 0;
                if (value < 1000000000) value = value * 10 + (c - '0');
            } else if (c == ',') {
                p.args.push_back(value < 0 ? 0 : static_cast<int>(value));
                value = -1;
            }
        }
        // The last argument has no comma after it, so it is stored here: "(10,4)" stores 10 at the
        // comma and 4 here.
        p.args.push_back(value < 0 ? 0 : static_cast<int>(value));
    }
    return p;
}

// The comparison is exact, so the listed names must be in the form parse() produces: upper case
// with single blanks.
bool oneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

ColumnDesc kind(ColumnKind k, int length = 0) {
    ColumnDesc d;
    d.kind = k;
    d.length = length;
    return d;
}

ColumnDesc blob(BlobSubtype sub) {
    ColumnDesc d;
    d.kind = ColumnKind::Blob;
    d.blobSubtype = sub;
    return d;
}

}  // namespace

ColumnDesc columnForDeclaredType(const std::string& declaredType) {
    const Parsed p = parse(declaredType);
    const std::string& t = p.base;
    // A type without arguments counts as size 0.
    const int first = p.args.empty() ? 0 : p.args[0];

    if (oneOf(t, {"VARCHAR", "NVARCHAR", "VARCHAR2", "CHARACTER VARYING", "VARYING CHARACTER",
                  "NATIVE CHARACTER VARYING", "STRING"})) {
        ColumnDesc d = kind(ColumnKind::Text);
        d.size = first;
        return d;
    }
    if (oneOf(t, {"CHAR", "CHARACTER", "NCHAR", "NATIVE CHARACTER"})) {
        ColumnDesc d = kind(ColumnKind::Text);
        // A bare CHAR holds one character, while CHAR(10) gets size 10. hasArgs tells the bare
        // form from one whose argument is 0.
        d.size = p.hasArgs ? first : 1;
        d.fixed = true;
        return d;
    }
    if (oneOf(t, {"TEXT", "MEMO", "CLOB", "LONGTEXT", "MEDIUMTEXT", "TINYTEXT", "NTEXT"}))
        return blob(BlobSubtype::Memo);
    if (oneOf(t, {"FMTMEMO", "FORMATTED MEMO"})) return blob(BlobSubtype::FmtMemo);
    if (oneOf(t, {"GRAPHIC", "IMAGE"})) return blob(BlobSubtype::Graphic);
    if (oneOf(t, {"OLE"})) return blob(BlobSubtype::NativeOle);
    if (oneOf(t, {"DBFOLE"})) return blob(BlobSubtype::DbfOle);
    if (oneOf(t, {"TYPEDBINARY"})) return blob(BlobSubtype::TypedBinary);
    if (oneOf(t, {"BLOB", "LONGBLOB", "MEDIUMBLOB", "TINYBLOB"})) return blob(BlobSubtype::None);

    if (t == "DATE") return kind(ColumnKind::Date);
    if (t == "TIME") return kind(ColumnKind::Time);
    if (t == "DATETIME") return kind(ColumnKind::TimeStamp);
    if (t == "TIMESTAMP") return kind(ColumnKind::SqlTimeStamp);
    if (oneOf(t, {"BOOLEAN", "BOOL", "LOGICAL", "BIT"})) return kind(ColumnKind::Logical);

    if (oneOf(t, {"SMALLINT", "INT2", "SHORT", "TINYINT"})) return kind(ColumnKind::Int16, 2);
    if (oneOf(t, {"UNSIGNED SMALLINT", "SMALLINT UNSIGNED", "WORD"}))
        return kind(ColumnKind::UInt16, 2);
    if (oneOf(t, {"INTEGER", "INT", "INT4", "MEDIUMINT", "LONG", "LONGINT"}))
        return kind(ColumnKind::Int32, 4);
    if (oneOf(t, {"UNSIGNED INTEGER", "UNSIGNED INT", "INTEGER UNSIGNED", "INT UNSIGNED"}))
        return kind(ColumnKind::UInt32, 4);
    if (oneOf(t, {"AUTOINC", "AUTOINCREMENT"})) return kind(ColumnKind::AutoInc32, 4);
    if (oneOf(t, {"BIGINT", "INT8", "LARGEINT"})) return kind(ColumnKind::Int64, 8);
    if (oneOf(t, {"UNSIGNED BIG INT", "UNSIGNED BIGINT", "BIGINT UNSIGNED"}))
        return kind(ColumnKind::UInt64, 8);

    if (oneOf(t, {"FLOAT", "REAL", "DOUBLE", "DOUBLE PRECISION", "NUMBER", "FLOAT8"}))
        return kind(ColumnKind::Float, 8);
    if (oneOf(t, {"MONEY", "CURRENCY"})) return kind(ColumnKind::Money, 8);
    if (oneOf(t, {"IEEE", "IEEEFLOAT"})) return kind(ColumnKind::IeeeFloat, 8);
    if (oneOf(t, {"DECIMAL", "NUMERIC", "BCD"})) {
        ColumnDesc d = kind(ColumnKind::Bcd);
        // DECIMAL gives precision 18 and size 4, DECIMAL(10) gives 10 and 0, and DECIMAL(10,2)
        // gives 10 and 2. A precision of 0 is replaced by 18. The size field carries the scale
        // here.
        d.precision = p.args.size() >= 1 && p.args[0] > 0 ? p.args[0] : 18;
        d.size = p.args.size() >= 2 ? p.args[1] : (p.hasArgs ? 0 : 4);
        return d;
    }

    if (oneOf(t, {"BINARY", "BYTES"})) {
        ColumnDesc d = kind(ColumnKind::Bytes);
        d.size = first;
        d.length = first;
        return d;
    }
    if (oneOf(t, {"VARBINARY", "VARBYTES", "BINARY VARYING"})) {
        ColumnDesc d = kind(ColumnKind::VarBytes);
        d.size = first;
        d.length = first;
        return d;
    }

    if (t == "ADT") return kind(ColumnKind::Adt);
    if (t == "ARRAY") return kind(ColumnKind::Array);
    if (oneOf(t, {"REF", "REFERENCE"})) return kind(ColumnKind::Reference);
    if (oneOf(t, {"NESTED TABLE", "TABLE"})) return kind(ColumnKind::NestedTable);

    // Any other name follows SQLite's own affinity rules, so a table made by another tool
    // still shows its columns.
    if (t.empty()) return kind(ColumnKind::Other);
    // The order of these tests matters when a name holds several of the fragments: "POINT TEXT"
    // stops here as a 64-bit integer and does not reach the TEXT test.
    if (t.find("INT") != std::string::npos) return kind(ColumnKind::Int64, 8);
    // Arguments are dropped on this path, so "LONG VARCHAR(20)" becomes a memo without a size,
    // unlike the exact name VARCHAR.
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
        t.find("TEXT") != std::string::npos)
        return blob(BlobSubtype::Memo);
    if (t.find("BLOB") != std::string::npos) return blob(BlobSubtype::None);
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
        t.find("DOUB") != std::string::npos)
        return kind(ColumnKind::Float, 8);
    return kind(ColumnKind::Other);
}

}  // namespace engine::native
