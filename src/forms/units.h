// The unit initialisation table: the platform's units in their fixed order, then the
// program's own units (unit main last). Finalised in reverse, each only if it was initialised.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace forms {

struct UnitEntry {
    std::string name;
    std::function<void()> initialize;  // either may be empty
    std::function<void()> finalize;
};

// The platform's entries (fixed).
const std::vector<UnitEntry>& PlatformUnits();
// Appends a unit of the program after the platform's; the program registers its units
// from static objects, unit main among them.
void RegisterProgramUnit(UnitEntry unit);

// Runs every initialisation in table order.
void InitializeUnits();
// Runs the finalisations of the initialised units in reverse order. An exception from one
// passes on (the caller shows the last-resort report); the rest are not run.
void FinalizeUnits();

// What start-up and finalisation did, in order ("init ComObj", "hook DBTables", ...), so
// that the order can be checked.
std::vector<std::string>& UnitLog();

}  // namespace forms
