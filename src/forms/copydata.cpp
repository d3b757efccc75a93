/*
 * Listens on a Unix socket named after the process id and, on a complete message from the same
 * user, loads the automation library and hands it the message's data. Accept gives each connection
 * a notifier, Read gathers bytes across as many signals as they take, Deliver loads the library,
 * and Finish sends a 32-bit result code and drops the connection. Sockets are non-blocking because
 * all this runs inside the Qt event loop. The functions at the end manage the program's single
 * listener and its on/off switch.
 */
#include "forms/copydata.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace forms {

namespace {

constexpr size_t kHeaderSize = 8;       // magic, data length
constexpr size_t kMaxConnections = 16;  // connections being read at one time

// Makes or checks a private directory: a real directory (not a symlink), ours, mode 0700.
bool EnsurePrivateDirectory(const std::string& path) {
    // An existing path is accepted here and judged below.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // The checks and the chmod work on this descriptor, so they concern the same directory even if
    // the path is replaced meanwhile; O_NOFOLLOW makes a symlink fail.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    // The mask covers the setuid, setgid and sticky bits too, so 01700 is also set back to 0700.
    if (ok && (st.st_mode & 07777) != 0700) ok = fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
    // Bytes stay in the machine's own order, as both ends of a Unix socket are on the same
    // machine.
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.insert(out.end(), bytes, bytes + 4);
}

std::uint32_t GetU32(const unsigned char* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

}  // namespace

std::string ProgramDirectory() {
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    // "/opt/app/tool" gives "/opt/app"; for "/tool" the slash is at 0 and is kept, giving "/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string CopyDataSocketDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, relative or foreign runtime directory, or a failure inside it, leads to the
    // fallback under /tmp; an empty result means neither could be used.
    if (runtime && runtime[0] == '/') {
        struct stat st {};
        if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
            const std::string dir = std::string(runtime) + "/quorver";
            if (EnsurePrivateDirectory(dir)) return dir;
        }
    }
    const std::string fallback = "/tmp/quorver-" + std::to_string(geteuid());
    return EnsurePrivateDirectory(fallback) ? fallback : std::string();
}

// connections is keyed by descriptor. An entry lives from Accept until Finish or CloseAll, which
// also close its descriptor.
struct CopyDataListener::Impl {
    struct Connection {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        std::vector<unsigned char> bytes;
    };

    std::string libraryDirectory;
    int listenFd = -1;
    QSocketNotifier* listenNotifier = nullptr;
    std::map<int, Connection> connections;
    void* library = nullptr;
    bool enabled = true;

    void Accept();
    void Read(int fd);
    void Finish(int fd, bool reply, std::uint32_t code);
    std::uint32_t Deliver(const unsigned char* data, std::uint32_t length);
    void CloseAll();
};

void CopyDataListener::Impl::Accept() {
    for (;;) {
        // Loops until nothing waits, since one signal may stand for several connections.
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN: nothing more waiting
        struct ucred peer {};
        socklen_t size = sizeof peer;
        const bool sameUser = getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
                              size == sizeof peer && peer.uid == geteuid();
        // Other users' connections and those beyond the limit are closed without an answer code.
        if (!sameUser || connections.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        Connection& c = connections[fd];
        c.fd = fd;
        c.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(c.notifier, &QSocketNotifier::activated, c.notifier,
                         [this, fd] { Read(fd); });
    }
}

void CopyDataListener::Impl::Read(int fd) {
    auto it = connections.find(fd);
    if (it == connections.end()) return;
    Connection& c = it->second;
    unsigned char chunk[4096];
    for (;;) {
        // Never read past the end of the message announced.
        size_t want = sizeof chunk;
        // Asks for the header first, then for exactly the rest. With 10 bytes of data the total is
        // 18: the first read wants 8, the next 10, and then want is 0 and the loop ends.
        if (c.bytes.size() >= kHeaderSize) {
            const size_t total = kHeaderSize + GetU32(c.bytes.data() + 4);
            want = std::min(want, total - c.bytes.size());
        } else {
            want = kHeaderSize - c.bytes.size();
        }
        if (want == 0) break;
        const ssize_t n = recv(fd, chunk, want, 0);
        if (n == 0) return Finish(fd, false, 0);  // the peer left before the end
        if (n < 0) {
            // The bytes so far stay in c.bytes, and the next signal carries on from there.
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR) continue;
            return Finish(fd, false, 0);
        }
        c.bytes.insert(c.bytes.end(), chunk, chunk + n);
        // True once per message, because reads stop at the header's end until it is complete. The
        // length is thus checked before it sizes a read. Finish erases the entry, so c must not be
        // used after it.
        if (c.bytes.size() == kHeaderSize) {
            if (GetU32(c.bytes.data()) != kCopyDataMagic) return Finish(fd, true, EPROTO);
            if (GetU32(c.bytes.data() + 4) > kCopyDataMaxLength) return Finish(fd, true, EMSGSIZE);
        }
    }
    const std::uint32_t length = GetU32(c.bytes.data() + 4);
    // The library's entry may run a nested loop: no more reads on this connection meanwhile.
    c.notifier->setEnabled(false);
    // Moved to a local, so the data outlives the connection's entry if a nested loop erases it
    // during Deliver; Finish looks the descriptor up again for the same reason.
    std::vector<unsigned char> message = std::move(c.bytes);
    const std::uint32_t code = Deliver(message.data() + kHeaderSize, length);
    Finish(fd, true, code);
}

void CopyDataListener::Impl::Finish(int fd, bool reply, std::uint32_t code) {
    auto it = connections.find(fd);
    if (it == connections.end()) return;
    if (reply) {
        std::vector<unsigned char> answer;
        PutU32(answer, code);
        (void)send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    // Switched off before close, so the notifier no longer watches a number the system may hand
    // out again.
    it->second.notifier->setEnabled(false);
    it->second.notifier->deleteLater();  // may be inside its own signal
    close(fd);
    connections.erase(it);
}

std::uint32_t CopyDataListener::Impl::Deliver(const unsigned char* data, std::uint32_t length) {
    if (!enabled) return ENOTSUP;
    // Once the library is loaded, later messages are answered with 0 but their data isn't passed
    // on.
    if (library) return 0;
    // Only the library in the program's own folder, never one found on a search path.
    const std::string path = libraryDirectory + "/" + kAutomationLibrary;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno ? errno : ENOENT;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // Refuses a library that group or others may write, or that belongs to neither this user nor
    // root: 0755 passes, 0775 leaves 020 and gives EPERM.
    if ((st.st_mode & 022) != 0 || (st.st_uid != geteuid() && st.st_uid != 0)) return EPERM;
    dlerror();
    // dlopen reports through dlerror and need not set errno, so an old value must not pass for its
    // failure; if errno stays 0, the answer is ELIBBAD.
    errno = 0;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const int code = errno;
        return code != 0 ? static_cast<std::uint32_t>(code) : ELIBBAD;
    }
    // Stored before the entry runs, so a message that arrives in its nested loop finds the library
    // loaded and doesn't call the entry again. A missing entry still counts as success.
    library = handle;
    if (auto entry = reinterpret_cast<RegisterAutomationFn>(dlsym(handle, kAutomationEntry))) {
        try {
            entry(length, data);
        } catch (...) {
            // The library is loaded all the same; what it does is its own affair.
        }
    }
    return 0;
}

void CopyDataListener::Impl::CloseAll() {
    while (!connections.empty()) {
        Connection& c = connections.begin()->second;
        // Each notifier goes before its descriptor is closed. The library stays loaded.
        delete c.notifier;
        close(c.fd);
        connections.erase(connections.begin());
    }
    delete listenNotifier;
    listenNotifier = nullptr;
    if (listenFd >= 0) close(listenFd);
    listenFd = -1;
}

CopyDataListener::CopyDataListener(std::string socketPath, std::string libraryDirectory)
    : socketPath_(std::move(socketPath)), impl_(std::make_unique<Impl>()) {
    impl_->libraryDirectory = std::move(libraryDirectory);
}

CopyDataListener::~CopyDataListener() { Stop(); }

bool CopyDataListener::Start() {
    if (impl_->listenFd >= 0) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating zero, hence >= and the + 1 in the copy.
    if (socketPath_.empty() || socketPath_.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    struct stat st {};
    // Removes nothing but a socket; another kind of file stays, and bind then fails.
    if (lstat(socketPath_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        unlink(socketPath_.c_str());  // left by an earlier process with our pid
    // The mode is narrowed before listen, so nobody can connect while it is still wider.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath_.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        // close may change errno, which tells the caller why the start failed.
        const int saved = errno;
        close(fd);
        errno = saved;
        return false;
    }
    impl_->listenFd = fd;
    impl_->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    Impl* impl = impl_.get();
    QObject::connect(impl->listenNotifier, &QSocketNotifier::activated, impl->listenNotifier,
                     [impl] { impl->Accept(); });
    return true;
}

void CopyDataListener::Stop() {
    // Without a successful Start the path isn't ours, so it is not unlinked.
    if (impl_->listenFd < 0) return;
    impl_->CloseAll();
    unlink(socketPath_.c_str());
}

bool CopyDataListener::LibraryLoaded() const { return impl_->library != nullptr; }

void CopyDataListener::SetEnabled(bool on) { impl_->enabled = on; }

namespace {
std::unique_ptr<CopyDataListener> programListener;
// Remembers a choice made while no listener exists; StartCopyDataListener applies it before the
// socket opens.
bool programEnabled = true;
}  // namespace

bool StartCopyDataListener() {
    if (programListener) return true;
    const std::string dir = CopyDataSocketDirectory();
    if (dir.empty()) return false;
    auto listener = std::make_unique<CopyDataListener>(
        dir + "/" + std::to_string(getpid()) + ".sock", ProgramDirectory());
    listener->SetEnabled(programEnabled);
    // A listener that fails to start is dropped, so a later call can try again.
    if (!listener->Start()) return false;
    programListener = std::move(listener);
    return true;
}

void StopCopyDataListener() { programListener.reset(); }

std::string CopyDataSocketPath() {
    return programListener ? programListener->SocketPath() : std::string();
}

void SetCopyDataEnabled(bool on) {
    programEnabled = on;
    if (programListener) programListener->SetEnabled(on);
}

}  // namespace forms
