// The automation server: a Unix socket that only the same user can reach, served on the GUI
// thread, one JSON request per line and one JSON reply per line, in request order.
#pragma once

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace automation {

// A request that cannot be carried out: its text becomes the error reply.
class RequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit RequestError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Completes one request. Call it exactly once (later calls do nothing); the connection may
// already be gone, then the reply is dropped.
using ReplyFn = std::function<void(QJsonObject reply)>;
// Carries out one request. Throw RequestError for bad input; call reply for the answer (at
// once or later, from the event loop).
using CommandFn = std::function<void(const QJsonObject& request, ReplyFn reply)>;

inline constexpr int kMaxLineLength = 256 * 1024;
inline constexpr int kMaxConnections = 8;

// Checks a connected socket's peer: true only for a process of the given user id.
bool PeerIsUser(int fd, unsigned uid);

class Server {
public:
    explicit Server(CommandFn dispatch);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on path: its folder must be a real folder of ours with mode 0700; the socket
    // gets mode 0600. Returns an empty string, or what went wrong.
    std::string Listen(const std::string& path);
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace automation
