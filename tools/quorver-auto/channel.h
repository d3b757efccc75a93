// The client's side of the two sockets: the copy-data message that loads the automation
// library into a running quorver, and the socket that the library then serves.
#pragma once

#include <string>

namespace quorver_auto {

// The running quorver's copy-data socket, by the program's own rule; empty when none exists.
std::string CopyDataSocketPath(long pid);
// Where the library is asked to serve for that process: <private folder>/<pid>.sock, the
// folder made with mode 0700 (and checked) when missing. Empty, with why, when impossible.
std::string ServeSocketPath(long pid, std::string& why);

// Connects to a Unix socket; -1 with errno set on failure.
int ConnectUnix(const std::string& path);
// Sends the copy-data message with data and waits (up to timeoutMs) for the answer; returns
// the answer, or -1 with why set.
long SendCopyData(const std::string& socketPath, const std::string& data, int timeoutMs,
                  std::string& why);
// Connects to the served socket, loading the library first when nothing serves there yet.
// Returns the connected socket, or -1 with why set.
int OpenSession(long pid, int timeoutMs, std::string& why);

}  // namespace quorver_auto
