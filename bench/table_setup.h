// A news table opened through the data layer as the main window opens it: a TTable with a
// data source and one data link that asks for a screenful of rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/datasource.h"
#include "data/dbtables.h"

namespace bench {

// Rows of a screenful: the grid of the main window shows about this many lines.
inline constexpr int kScreenRows = 20;

// A link that only holds rows (the grid's role without drawing).
class WindowLink : public data::TDataLink {};

struct OpenTable {
    std::unique_ptr<data::TComponent> owner;
    data::TTable* table = nullptr;
    data::TDataSource* source = nullptr;
    std::unique_ptr<WindowLink> link;
};

// Answers the login of a server alias with the test server's password.
void InstallLogin();

// Makes (and, when open, opens) the table of that alias; withLink: with a link of
// kScreenRows rows (else whoever attaches decides how many rows are held).
std::unique_ptr<OpenTable> MakeTable(const std::string& alias, bool open = true,
                                     bool withLink = true);

}  // namespace bench
