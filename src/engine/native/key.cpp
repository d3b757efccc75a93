/*
 * Moves row keys between SQLite statements, memory and a byte string that serves as the row's
 * bookmark. A key is read from result columns, bound back as parameters to find the row again,
 * encoded and decoded as a bookmark, and compared in memory part by part. Each part keeps SQLite's
 * storage type next to its value, and that type steers every one of these steps. The functions
 * share no state.
 */
#include "engine/native/key.h"

#include <algorithm>
#include <cstring>

#include "engine/text_util.h"

namespace engine::native {

// The name is matched without regard to case, and any name other than these two falls back to
// Binary.
Collation collationNamed(const std::string& name) {
    if (equalsIgnoringCase(name, "NOCASE")) return Collation::NoCase;
    if (equalsIgnoringCase(name, "RTRIM")) return Collation::RTrim;
    return Collation::Binary;
}

// Result columns count from 0, whereas the parameters in bindKey() count from 1.
Key readKey(sqlite3_stmt* stmt, int first, int n) {
    Key key(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        KeyPart& p = key[static_cast<std::size_t>(c)];
        int col = first + c;
        // The type is asked for before the value is fetched, because fetching can convert the
        // value and SQLite leaves the type undefined after a conversion.
        p.type = sqlite3_column_type(stmt, col);
        switch (p.type) {
            case SQLITE_INTEGER: p.i = sqlite3_column_int64(stmt, col); break;
            case SQLITE_FLOAT: p.d = sqlite3_column_double(stmt, col); break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* b = p.type == SQLITE_TEXT
                                    ? static_cast<const void*>(sqlite3_column_text(stmt, col))
                                    : sqlite3_column_blob(stmt, col);
                // The length is asked for after the pointer, so that it belongs to the form of the
                // value just fetched.
                int len = sqlite3_column_bytes(stmt, col);
                // SQLite returns a null pointer for an empty blob. The string then stays empty and
                // p.type still tells an empty blob from NULL.
                if (b && len > 0) p.s.assign(static_cast<const char*>(b), static_cast<std::size_t>(len));
                break;
            }
            default: break;
        }
    }
    return key;
}

int bindKey(sqlite3_stmt* stmt, int first, const Key& key) {
    for (std::size_t c = 0; c < key.size(); ++c) {
        const KeyPart& p = key[c];
        int idx = first + static_cast<int>(c);
        int rc = SQLITE_OK;
        switch (p.type) {
            case SQLITE_INTEGER: rc = sqlite3_bind_int64(stmt, idx, p.i); break;
            case SQLITE_FLOAT: rc = sqlite3_bind_double(stmt, idx, p.d); break;
            case SQLITE_TEXT:
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the key may change or go away
                // before the statement is stepped. An empty string still has a non-null data
                // pointer, so it is bound as empty text and not as NULL.
                rc = sqlite3_bind_text64(stmt, idx, p.s.data(), p.s.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
                break;
            case SQLITE_BLOB:
                rc = sqlite3_bind_blob64(stmt, idx, p.s.data(), p.s.size(), SQLITE_TRANSIENT);
                break;
            default: rc = sqlite3_bind_null(stmt, idx); break;
        }
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

namespace {

// The lowest byte goes first whatever the machine's byte order: 258 becomes the bytes 2, 1 and six
// zeros.
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool get64(const std::string& in, std::size_t& pos, std::uint64_t& v) {
    // With fewer than eight bytes left, pos and v stay as they were.
    if (pos + 8 > in.size()) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 8;
    return true;
}

// Integers and floats share a rank, so that 2 and 2.5 are compared by value and not by type.
int rank(int type) {
    switch (type) {
        case SQLITE_NULL: return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: return 1;
        case SQLITE_TEXT: return 2;
        default: return 3;
    }
}

int compareNumbers(const KeyPart& a, const KeyPart& b) {
    // Two integers are compared as integers, which keeps large neighbouring values apart without
    // any rounding.
    if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER) return a.i < b.i ? -1 : a.i > b.i;
    long double x = a.type == SQLITE_INTEGER ? static_cast<long double>(a.i) : a.d;
    long double y = b.type == SQLITE_INTEGER ? static_cast<long double>(b.i) : b.d;
    return x < y ? -1 : x > y;
}

int compareBytes(std::string_view a, std::string_view b) {
    int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c) return c < 0 ? -1 : 1;
    // When one value is the start of the other, the shorter comes first: "ab" sorts before "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size();
}

int compareText(const std::string& a, const std::string& b, Collation coll) {
    if (coll == Collation::NoCase) return compareBytes(toUpperAscii(a), toUpperAscii(b));
    // Trailing spaces do not count here, so "ab  " equals "ab". Other white space, such as a tab,
    // does count.
    if (coll == Collation::RTrim) {
        std::string_view x(a), y(b);
        while (!x.empty() && x.back() == ' ') x.remove_suffix(1);
        while (!y.empty() && y.back() == ' ') y.remove_suffix(1);
        return compareBytes(x, y);
    }
    return compareBytes(a, b);
}

}  // namespace

// Each part is a type byte followed by its payload: eight bytes for a number, a length of eight
// bytes and then the bytes for text or blob, nothing for NULL. Text "ab" takes 1 + 8 + 2 = 11
// bytes. The lengths keep ("a", "bc") and ("ab", "c") apart.
std::string encodeKey(const Key& key) {
    std::string out;
    for (const KeyPart& p : key) {
        out += static_cast<char>(p.type);
        switch (p.type) {
            case SQLITE_INTEGER: put64(out, static_cast<std::uint64_t>(p.i)); break;
            case SQLITE_FLOAT: {
                std::uint64_t bits;
                // The bits are copied as they are, so decoding gives back exactly the same double.
                std::memcpy(&bits, &p.d, 8);
                put64(out, bits);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                put64(out, p.s.size());
                out += p.s;
                break;
            default: break;
        }
    }
    return out;
}

// On failure key may already hold the parts decoded so far, so callers must look at the result
// first.
bool decodeKey(const std::string& in, std::size_t parts, Key& key) {
    key.clear();
    std::size_t pos = 0;
    for (std::size_t n = 0; n < parts; ++n) {
        if (pos >= in.size()) return false;
        KeyPart p;
        p.type = static_cast<unsigned char>(in[pos++]);
        std::uint64_t v = 0;
        switch (p.type) {
            case SQLITE_INTEGER:
                if (!get64(in, pos, v)) return false;
                p.i = static_cast<std::int64_t>(v);
                break;
            case SQLITE_FLOAT:
                if (!get64(in, pos, v)) return false;
                std::memcpy(&p.d, &v, 8);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                // The length is checked against the bytes that remain. Adding it to pos instead
                // could wrap around for a huge length.
                if (!get64(in, pos, v) || v > in.size() - pos) return false;
                p.s = in.substr(pos, v);
                pos += v;
                break;
            case SQLITE_NULL: break;
            default: return false;
        }
        key.push_back(std::move(p));
    }
    // Left-over bytes mean that the bookmark was not made from a key with this many parts.
    return pos == in.size();
}

int compareKeys(const Key& a, const Key& b, const std::vector<Collation>& collations) {
    // Only the parts both keys have are compared, so a key equals any longer key that starts with
    // it.
    for (std::size_t c = 0; c < a.size() && c < b.size(); ++c) {
        const KeyPart& x = a[c];
        const KeyPart& y = b[c];
        int rx = rank(x.type), ry = rank(y.type);
        int r = 0;
        if (rx != ry) r = rx < ry ? -1 : 1;
        else if (rx == 1) r = compareNumbers(x, y);
        else if (rx == 2)
            r = compareText(x.s, y.s, c < collations.size() ? collations[c] : Collation::Binary);
        else if (rx == 3) r = compareBytes(x.s, y.s);
        if (r) return r;
    }
    return 0;
}

std::uint64_t hashBookmark(const std::string& bookmark) {
    std::uint64_t h = 1469598103934665603ULL;
    // The bytes are taken as unsigned, since a negative char would be sign-extended and alter the
    // upper bits of the hash.
    for (unsigned char c : bookmark) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace engine::native
