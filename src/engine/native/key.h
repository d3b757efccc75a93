// Row keys: the values of the columns that order a table (its primary key, else its rowid).
// A key is also a row's bookmark, in a compact encoding.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::native {

struct KeyPart {
    int type = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    std::int64_t i = 0;
    double d = 0;
    std::string s;  // text or blob bytes
    bool operator==(const KeyPart&) const = default;
};
using Key = std::vector<KeyPart>;

enum class Collation { Binary, NoCase, RTrim };
Collation collationNamed(const std::string& name);

// Result columns first .. first+n-1 of stmt.
Key readKey(sqlite3_stmt* stmt, int first, int n);
// Binds the key to parameters first .. first+size-1; SQLite's result code.
int bindKey(sqlite3_stmt* stmt, int first, const Key& key);

std::string encodeKey(const Key& key);
bool decodeKey(const std::string& bookmark, std::size_t parts, Key& key);

// Orders keys as SQLite orders their columns (NULL < numbers < text < blobs).
int compareKeys(const Key& a, const Key& b, const std::vector<Collation>& collations);

// A stable 64-bit hash of an encoded key (FNV-1a), for row locks.
std::uint64_t hashBookmark(const std::string& bookmark);

}  // namespace engine::native
