// Stored forms of values: what other SQLite tools read and write.
//   date       "YYYY-MM-DD"
//   time       "HH:MM:SS" or "HH:MM:SS.mmm"
//   date-time  "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD HH:MM:SS.mmm"
//   logical    0 or 1
// A stored value that cannot be read in its column's kind becomes Unreadable.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "engine/engine.h"

namespace engine::native {

std::int32_t daysFromCivil(int year, int month, int day);  // days since 0001-01-01
void civilFromDays(std::int32_t days, int& year, int& month, int& day);

std::string formatDate(Date d);
std::string formatTime(Time t);
std::string formatDateTime(DateTime dt);
bool parseDate(std::string_view text, Date& out);
bool parseTime(std::string_view text, Time& out);
bool parseDateTime(std::string_view text, DateTime& out);  // a date alone counts as midnight

// The value of result column col of stmt, read as a column of kind desc.
Value readValue(sqlite3_stmt* stmt, int col, const ColumnDesc& desc);
// Binds value to parameter index (1-based) in its stored form; SQLite's result code.
int bindValue(sqlite3_stmt* stmt, int index, const Value& value);

}  // namespace engine::native
