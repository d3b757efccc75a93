// The application's copy-data message on Linux: a Unix domain socket that only the same user
// can reach. The first accepted message loads the automation library "libuitest3.so" from the
// program's own directory and calls its "RegisterAutomation" with the message's data.
// Protocol: docs/platform-copydata.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace forms {

inline constexpr std::uint32_t kCopyDataMagic = 0x33545551;  // "QUT3" in memory order
inline constexpr std::uint32_t kCopyDataMaxLength = 64 * 1024;
inline constexpr const char* kAutomationLibrary = "libuitest3.so";
inline constexpr const char* kAutomationEntry = "RegisterAutomation";
// Signature of the library's entry point.
using RegisterAutomationFn = void (*)(std::uint32_t length, const void* data);

// Starts listening on $XDG_RUNTIME_DIR/quorver/<pid>.sock (fallback /tmp/quorver-<uid>/).
// Needs the Qt application object; called when the application object is made. Returns
// false, and the program goes on without the channel, when the socket cannot be made.
bool StartCopyDataListener();
// Stops listening and removes the socket; called when the units are finalised. A library
// already loaded stays loaded.
void StopCopyDataListener();
// The socket's path while listening, else empty.
std::string CopyDataSocketPath();
// The application's switch for the message (on from the start).
void SetCopyDataEnabled(bool on);

// The private directory that holds the socket, made with mode 0700 when missing; empty when
// no safe directory can be had. Checked: a real directory (no symlink), ours, mode 0700.
std::string CopyDataSocketDirectory();
// The folder of the running executable (from /proc/self/exe).
std::string ProgramDirectory();

// One listener; the functions above run one for the program. Tests make their own.
class CopyDataListener {
public:
    CopyDataListener(std::string socketPath, std::string libraryDirectory);
    ~CopyDataListener();
    CopyDataListener(const CopyDataListener&) = delete;
    CopyDataListener& operator=(const CopyDataListener&) = delete;

    bool Start();  // false with errno set when the socket cannot be made
    void Stop();
    const std::string& SocketPath() const { return socketPath_; }
    bool LibraryLoaded() const;
    void SetEnabled(bool on);

private:
    struct Impl;
    std::string socketPath_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace forms
