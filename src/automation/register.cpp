// The library's entry: the copy-data message hands over where to serve.
#include <unistd.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "automation/input.h"
#include "automation/request.h"
#include "automation/server.h"
#include "automation/tree.h"
#include "automation/window_commands.h"

namespace automation {

namespace {

// Built on the first call and then shared. The map is sorted by name, so the list in Dispatch's
// error message is alphabetical.
const std::map<QString, CommandFn>& Commands() {
    static const std::map<QString, CommandFn> commands = {
        {"tree", [](const QJsonObject&, ReplyFn reply) { reply(Tree()); }},
        {"key", KeyRequest},
        {"text", TextRequest},
        {"mouse", MouseRequest},
        {"wheel", WheelRequest},
        {"grab", GrabRequest},
        {"idle", IdleRequest},
        {"close", CloseRequest},
        {"minimize", MinimizeRequest},
        {"restore", RestoreRequest},
        {"raise", RaiseRequest},
        {"quit", QuitRequest},
    };
    return commands;
}

// Runs one request. The exceptions thrown here, also by RequiredString for a missing "cmd", are
// turned into error replies by the server's HandleLine.
void Dispatch(const QJsonObject& request, ReplyFn reply) {
    const QString cmd = RequiredString(request, "cmd");
    const auto& commands = Commands();
    auto it = commands.find(cmd);
    if (it == commands.end()) {
        QStringList names;
        for (const auto& [name, fn] : commands) names << name;
        // The name is cut to 64 characters so that a huge "cmd" is not echoed back in full.
        throw RequestError(QStringLiteral("unknown cmd \"%1\" (one of: %2)")
                               .arg(cmd.left(64), names.join(QStringLiteral(", "))));
    }
    it->second(request, std::move(reply));
}

// Null while nothing is served. It is set only after Listen has succeeded.
Server* server = nullptr;
std::string servedPath;

// Covers an exit() that happens before the application object is destroyed, when Server::Close has
// not run.
void RemoveSocketAtExit() {
    if (!servedPath.empty()) unlink(servedPath.c_str());
}

// "serve=<path>": the only setting the data holds.
std::string ServePath(std::uint32_t length, const void* data) {
    // The data need not end in a NUL, so only the given length is read.
    if (!data || length == 0 || length > 4096) return {};
    std::string text(static_cast<const char*>(data), length);
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n')) text.pop_back();
    const std::string prefix = "serve=";
    if (text.compare(0, prefix.size(), prefix) != 0) return {};
    // "serve=/run/x/s" followed by a newline and a NUL gives "/run/x/s". A bare "serve=" gives an
    // empty path, which the caller ignores like a missing one.
    return text.substr(prefix.size());
}

}  // namespace

}  // namespace automation

// Must run in the thread whose event loop is to serve the requests, since the socket notifiers
// belong to the thread that creates them. Calls made while a server exists are ignored.
extern "C" __attribute__((visibility("default"))) void RegisterAutomation(std::uint32_t length,
                                                                         const void* data) {
    using namespace automation;
    if (server || !QCoreApplication::instance()) return;
    const std::string path = ServePath(length, data);
    if (path.empty()) return;
    auto* candidate = new Server(Dispatch);
    // Listen returns an empty string on success. After a failure server stays null, so a later
    // call can try again.
    if (!candidate->Listen(path).empty()) {
        delete candidate;
        return;
    }
    server = candidate;
    servedPath = path;
    std::atexit(RemoveSocketAtExit);
    // The server goes with the application object; the socket file goes with it.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
        delete server;
        server = nullptr;
    });
}
