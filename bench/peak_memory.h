// Peak memory of a process that opens a news table through the data layer and walks it from
// the first row to the last: the bench program runs itself in a helper mode for it.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The helper mode: "--walk=<alias>" opens, walks, prints "<peak RSS in KiB> <rows>" and
// exits. Returns true when argv asked for it (the exit code is then in code).
bool RunWalkHelper(int argc, char** argv, int& code);

// Runs this program's helper mode for alias in a child process; false when it failed.
bool MeasureWalk(const std::string& alias, long& peakKib, std::int64_t& rows);

}  // namespace bench
