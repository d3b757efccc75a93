/*
 * Serves JSON requests, one per line, over a Unix domain socket from within Qt's event loop.
 * Accept creates a Connection for each admitted client; Read buffers its bytes, HandleInput cuts
 * them into lines, and HandleLine parses a line and passes it to the command function. The reply
 * callback, which may run during the command or later, goes through Send and Flush back to the
 * client. Each connection handles one request at a time, so replies keep the order of the
 * requests. Drop ends a single connection, Close ends them all and removes the socket file.
 */
#include "automation/server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>

namespace automation {

namespace {

constexpr size_t kMaxPendingOutput = 64 * 1024 * 1024;  // a client that stops reading is cut off

// Call this before any cleanup, as close or unlink may overwrite errno.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The folder must already be private: made by the client, ours, mode 0700, no symlink.
std::string CheckPrivateFolder(const std::string& socketPath) {
    const size_t slash = socketPath.rfind('/');
    // Listen has already required a leading slash, so one is found. "/run/x/s" gives "/run/x", and
    // "/s" gives "/".
    const std::string folder = slash == 0 ? "/" : socketPath.substr(0, slash);
    struct stat st {};
    // lstat does not follow a symlink, so a link to a directory fails the next test.
    if (lstat(folder.c_str(), &st) != 0) return ErrnoText("socket folder");
    if (!S_ISDIR(st.st_mode)) return "socket folder is not a directory";
    if (st.st_uid != geteuid()) return "socket folder belongs to another user";
    // 077 covers the group and other bits: 0700 leaves 0, while 0750 leaves 050 and is refused.
    if ((st.st_mode & 077) != 0) return "socket folder is open to other users (mode must be 0700)";
    return {};
}

QJsonObject ErrorReply(const QString& message) {
    return QJsonObject{{"ok", false}, {"error", message}};
}

}  // namespace

// Asks the kernel for the credentials of the connected peer. A failed query counts as a different
// user.
bool PeerIsUser(int fd, unsigned uid) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == uid;
}

// One client. The connections map owns it; notifier and reply callbacks hold only weak pointers,
// so a late callback finds either nothing or the closed flag.
struct Connection : std::enable_shared_from_this<Connection> {
    int fd = -1;
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
    QByteArray input;
    QByteArray output;
    bool waiting = false;    // a request's reply is outstanding: later lines wait
    bool reading = false;    // inside HandleInput (a nested event loop may call again)
    // The client sends no more. Complete lines already buffered are still answered before the
    // connection is dropped.
    bool peerClosed = false;
    bool discarding = false;  // dropping the rest of an over-long line
    bool closed = false;
};

struct Server::Impl {
    CommandFn dispatch;
    std::string path;
    int listenFd = -1;
    QSocketNotifier* listenNotifier = nullptr;
    // Keyed by file descriptor. The kernel reuses these numbers, so an entry must go when its
    // socket is closed.
    std::map<int, std::shared_ptr<Connection>> connections;

    void Accept();
    void Read(const std::shared_ptr<Connection>& c);
    void HandleInput(const std::shared_ptr<Connection>& c);
    void HandleLine(const std::shared_ptr<Connection>& c, const QByteArray& line);
    void Send(const std::shared_ptr<Connection>& c, const QJsonObject& reply);
    void Flush(const std::shared_ptr<Connection>& c);
    void Drop(const std::shared_ptr<Connection>& c);
};

void Server::Impl::Accept() {
    for (;;) {
        // The listening socket is non-blocking, so the loop ends with an error once no client is
        // pending.
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (!PeerIsUser(fd, geteuid()) ||
            connections.size() >= static_cast<size_t>(kMaxConnections)) {
            // Refused without a reply; the loop goes on to the next pending client.
            close(fd);
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->fd = fd;
        c->readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        c->writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write);
        // A socket is writable nearly all the time, so an enabled notifier would fire without
        // pause. Flush turns it on only while output is stuck.
        c->writeNotifier->setEnabled(false);
        std::weak_ptr<Connection> weak = c;
        QObject::connect(c->readNotifier, &QSocketNotifier::activated, c->readNotifier,
                         [this, weak] {
                             if (auto c = weak.lock()) Read(c);
                         });
        QObject::connect(c->writeNotifier, &QSocketNotifier::activated, c->writeNotifier,
                         [this, weak] {
                             if (auto c = weak.lock()) Flush(c);
                         });
        connections[fd] = c;
    }
}

void Server::Impl::Read(const std::shared_ptr<Connection>& c) {
    char chunk[8192];
    for (;;) {
        const ssize_t n = recv(c->fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            c->input.append(chunk, static_cast<int>(n));
            // Bytes left in the socket make the notifier fire again.
            if (c->input.size() > 2 * kMaxLineLength) break;  // handled below, then cut off
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        c->peerClosed = true;  // end of stream or a hard error
        // A socket at end of stream stays readable, so the notifier would otherwise keep firing.
        c->readNotifier->setEnabled(false);
        break;
    }
    HandleInput(c);
}

void Server::Impl::HandleInput(const std::shared_ptr<Connection>& c) {
    if (c->reading) return;  // the outer call goes on with the buffered lines
    c->reading = true;
    // HandleLine sets waiting. If the command replies at once, it is false again here and the loop
    // takes the next line; otherwise the reply callback resumes the work.
    while (!c->closed && !c->waiting) {
        const int end = c->input.indexOf('\n');
        if (c->discarding) {
            // The rest of an over-long line is read and dropped, so that closing the socket
            // later never discards the error reply with unread input.
            if (end < 0) {
                c->input.clear();
                break;
            }
            c->input.remove(0, end + 1);
            c->discarding = false;
            continue;
        }
        // An incomplete line within the limit stays buffered for the next Read. If the client
        // closes first, it is never run.
        if (end < 0) {
            if (c->input.size() > kMaxLineLength) {
                Send(c, ErrorReply(QStringLiteral("request line too long (limit %1 bytes)")
                                       .arg(kMaxLineLength)));
                c->input.clear();
                c->discarding = true;
            }
            break;
        }
        QByteArray line = c->input.left(end);
        c->input.remove(0, end + 1);
        if (line.endsWith('\r')) line.chop(1);
        // Blank lines get no reply.
        if (line.trimmed().isEmpty()) continue;
        // Read can buffer more than one line's limit, so a complete line may be too long as well.
        // Its end is already known, so nothing is left to discard.
        if (line.size() > kMaxLineLength) {
            Send(c, ErrorReply(QStringLiteral("request line too long (limit %1 bytes)")
                                   .arg(kMaxLineLength)));
            continue;
        }
        HandleLine(c, line);
    }
    c->reading = false;
    // Flush does not drop while reading is set, so the check is made here. With output still
    // unsent, Flush drops the connection once it is written.
    if (!c->closed && c->peerClosed && !c->waiting && c->output.isEmpty()) Drop(c);
}

void Server::Impl::HandleLine(const std::shared_ptr<Connection>& c, const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError) {
        Send(c, ErrorReply(QStringLiteral("invalid JSON at offset %1: %2")
                               .arg(error.offset)
                               .arg(error.errorString())));
        return;
    }
    if (!doc.isObject()) {
        Send(c, ErrorReply(QStringLiteral("a request must be a JSON object")));
        return;
    }
    const QJsonObject request = doc.object();
    // Echoed in the reply whatever its type, so a client can match the two. Errors found before
    // this point carry no id.
    const QJsonValue id = request.value("id");
    // Must be set before the dispatch: a command that replies at once clears it, and setting it
    // afterwards would block the connection for good.
    c->waiting = true;
    // Shared by all copies of the callback, so only the first reply counts, even when a command
    // replies and then throws.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<Connection> weak = c;
    ReplyFn reply = [this, weak, id, done](QJsonObject answer) {
        if (*done) return;
        *done = true;
        auto c = weak.lock();
        if (!c || c->closed) return;
        if (!id.isUndefined()) answer.insert("id", id);
        // A command need not set "ok": {"x":1} for id 7 goes out as {"id":7,"ok":true,"x":1}.
        // Error replies keep their false.
        if (!answer.contains("ok")) answer.insert("ok", true);
        // Sent while waiting is still true, so that Flush does not drop a client that has closed
        // its side but has further lines buffered.
        Send(c, answer);
        c->waiting = false;
        // Further lines are handled from the loop, never inside the command that replied.
        QTimer::singleShot(0, c->readNotifier, [this, weak] {
            if (auto c = weak.lock(); c && !c->closed) HandleInput(c);
        });
    };
    try {
        // The callback is not moved, because the handlers below still use it. They also keep
        // exceptions from passing through Qt's event loop.
        dispatch(request, reply);
    } catch (const RequestError& e) {
        reply(ErrorReply(QString::fromStdString(e.what())));
    } catch (const std::exception& e) {
        reply(ErrorReply(QStringLiteral("failed: ") + QString::fromStdString(e.what())));
    } catch (...) {
        reply(ErrorReply(QStringLiteral("failed with an unknown exception")));
    }
}

void Server::Impl::Send(const std::shared_ptr<Connection>& c, const QJsonObject& reply) {
    if (c->closed) return;
    // Compact JSON escapes line breaks inside strings, so the newline added below is the only one
    // in a reply.
    c->output.append(QJsonDocument(reply).toJson(QJsonDocument::Compact));
    c->output.append('\n');
    // Checked before anything is written, so a single reply above the limit also ends the
    // connection. Callers must expect it to be closed afterwards.
    if (static_cast<size_t>(c->output.size()) > kMaxPendingOutput) return Drop(c);
    Flush(c);
}

void Server::Impl::Flush(const std::shared_ptr<Connection>& c) {
    while (!c->closed && !c->output.isEmpty()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which by
        // default ends the whole process.
        const ssize_t n = send(c->fd, c->output.constData(), c->output.size(),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c->output.remove(0, static_cast<int>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The socket's buffer is full. The rest stays in output, and the notifier calls Flush
            // again when there is room.
            c->writeNotifier->setEnabled(true);
            return;
        }
        return Drop(c);  // the peer is gone
    }
    if (c->closed) return;
    c->writeNotifier->setEnabled(false);
    // While waiting or reading, more lines may be buffered; HandleInput then decides about the
    // drop.
    if (c->peerClosed && !c->waiting && !c->reading) Drop(c);
}

// May be called again without effect. Callers hold their own shared pointer, so the object
// outlives its removal from the map.
void Server::Impl::Drop(const std::shared_ptr<Connection>& c) {
    if (c->closed) return;
    c->closed = true;
    // Disabled before the close, so that no notifier watches a descriptor number that a new client
    // may receive.
    c->readNotifier->setEnabled(false);
    c->writeNotifier->setEnabled(false);
    c->readNotifier->deleteLater();  // we may be inside one of its signals
    c->writeNotifier->deleteLater();
    close(c->fd);
    connections.erase(c->fd);
}

Server::Server(CommandFn dispatch) : impl_(std::make_unique<Impl>()) {
    impl_->dispatch = std::move(dispatch);
}

Server::~Server() { Close(); }

// Returns an empty string on success, otherwise the reason. State is stored only at the end, so a
// failed call can be repeated.
std::string Server::Listen(const std::string& path) {
    if (impl_->listenFd >= 0) return "already serving";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path[0] != '/') return "the socket path must be absolute";
    // Leaves room for the final NUL: Linux has 108 bytes here, so 107 characters fit.
    if (path.size() >= sizeof address.sun_path) return "the socket path is too long";
    // The system calls would stop at the NUL and use a shorter path than the one checked.
    if (path.find('\0') != std::string::npos) return "the socket path holds a NUL byte";
    if (std::string problem = CheckPrivateFolder(path); !problem.empty()) return problem;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return "the socket path exists and is not a socket";
        // bind fails if the file exists, even when nobody listens on it.
        unlink(path.c_str());  // left by an earlier process
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return ErrnoText("socket");
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::string problem = ErrnoText("bind");
        close(fd);
        return problem;
    }
    // The mode is set before listen, as no client can connect until then.
    if (chmod(path.c_str(), 0600) != 0 || listen(fd, kMaxConnections) != 0) {
        std::string problem = ErrnoText("listen");
        close(fd);
        unlink(path.c_str());
        return problem;
    }
    impl_->listenFd = fd;
    impl_->path = path;
    impl_->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    Impl* impl = impl_.get();
    QObject::connect(impl->listenNotifier, &QSocketNotifier::activated, impl->listenNotifier,
                     [impl] { impl->Accept(); });
    return {};
}

// Unsent output is discarded. A second call does nothing, and Listen may be called again
// afterwards.
void Server::Close() {
    while (!impl_->connections.empty()) {
        auto c = impl_->connections.begin()->second;
        c->closed = true;
        delete c->readNotifier;
        delete c->writeNotifier;
        c->readNotifier = c->writeNotifier = nullptr;
        close(c->fd);
        impl_->connections.erase(impl_->connections.begin());
    }
    delete impl_->listenNotifier;
    impl_->listenNotifier = nullptr;
    // Only a server that was listening removes the file, so a failed Listen leaves a socket it did
    // not create alone.
    if (impl_->listenFd >= 0) {
        close(impl_->listenFd);
        unlink(impl_->path.c_str());
    }
    impl_->listenFd = -1;
}

}  // namespace automation
