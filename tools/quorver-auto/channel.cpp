/*
 * Finds a running quorver by process id and returns a connected socket to the automation library
 * inside it. OpenSession first tries the served socket; if nobody accepts there, it sends the
 * wanted path over the copy-data socket, checks the answer and connects again. The two paths come
 * from different folders and only the served one is created here. Failures travel back as -1 or an
 * empty string, with the reason in why or, from ConnectUnix, in errno.
 */
#include "channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quorver_auto {

namespace {

constexpr std::uint32_t kCopyDataMagic = 0x33545551;

std::string RuntimeDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path, a missing folder or one of another user counts as no runtime folder, which
    // sends the callers to their /tmp names.
    if (!runtime || runtime[0] != '/') return {};
    struct stat st {};
    if (stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return {};
    return runtime;
}

bool IsSocket(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a socket is not accepted.
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A real folder of ours with mode 0700, made when missing.
bool PrivateFolder(const std::string& path, std::string& why) {
    // An existing entry is no error yet; the checks below decide whether it can be used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    // Owner and mode are checked and changed through this descriptor, so they concern one and the
    // same folder even if the path is renamed meanwhile. O_NOFOLLOW refuses a symbolic link as the
    // last part of the path.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = path + ": not a folder of its own (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && st.st_uid == geteuid();
    if (!ok) why = path + ": belongs to another user";
    // The mask covers the setuid, setgid and sticky bits too. A folder found with 0755, for
    // example, is narrowed to 0700.
    if (ok && (st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
        why = path + ": cannot make it private";
        ok = false;
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the client. A send may take only part of the data, hence the loop.
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string CopyDataSocketPath(long pid) {
    const std::string name = "/" + std::to_string(pid) + ".sock";
    // A valid runtime folder without the socket still leads on to the /tmp name. For user 1000 and
    // process 4321 that is /tmp/quorver-1000/4321.sock.
    if (std::string runtime = RuntimeDir(); !runtime.empty()) {
        const std::string path = runtime + "/quorver" + name;
        if (IsSocket(path)) return path;
    }
    const std::string fallback = "/tmp/quorver-" + std::to_string(geteuid()) + name;
    return IsSocket(fallback) ? fallback : std::string();
}

std::string ServeSocketPath(long pid, std::string& why) {
    std::string runtime = RuntimeDir();
    const std::string folder = runtime.empty()
                                   ? "/tmp/quorver-auto-" + std::to_string(geteuid())
                                   : runtime + "/quorver-auto";
    if (!PrivateFolder(folder, why)) return {};
    return folder + "/" + std::to_string(pid) + ".sock";
}

int ConnectUnix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its final null byte, so a length equal to the array size is
    // already too long.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // close may change errno, and callers read it for their message.
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

long SendCopyData(const std::string& socketPath, const std::string& data, int timeoutMs,
                  std::string& why) {
    const int fd = ConnectUnix(socketPath);
    if (fd < 0) {
        why = socketPath + ": " + std::strerror(errno);
        return -1;
    }
    // The message is the magic number, the data length and the data, with both numbers in the
    // machine's own byte order. For 12 bytes of data the length field holds 12 and 20 bytes are
    // sent.
    std::vector<unsigned char> message(8 + data.size());
    const std::uint32_t magic = kCopyDataMagic;
    const std::uint32_t length = static_cast<std::uint32_t>(data.size());
    std::memcpy(message.data(), &magic, 4);
    std::memcpy(message.data() + 4, &length, 4);
    std::memcpy(message.data() + 8, data.data(), data.size());
    if (!WriteAll(fd, message.data(), message.size())) {
        why = "the program closed the copy-data connection";
        close(fd);
        return -1;
    }
    unsigned char answer[4];
    size_t got = 0;
    while (got < sizeof answer) {
        pollfd p{fd, POLLIN, 0};
        // The 4 answer bytes may come in pieces, and each wait gets the full timeoutMs anew, so it
        // limits a pause and not the total time.
        const int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            why = "no answer to the copy-data message";
            close(fd);
            return -1;
        }
        const ssize_t n = recv(fd, answer + got, sizeof answer - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = "the program closed the copy-data connection without an answer";
            close(fd);
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    std::uint32_t code;
    std::memcpy(&code, answer, 4);
    return code;
}

int OpenSession(long pid, int timeoutMs, std::string& why) {
    const std::string serve = ServeSocketPath(pid, why);
    if (serve.empty()) return -1;
    if (int fd = ConnectUnix(serve); fd >= 0) return fd;  // loaded by an earlier call
    const std::string copyData = CopyDataSocketPath(pid);
    if (copyData.empty()) {
        why = "no quorver with process id " + std::to_string(pid) + " listens for copy-data";
        return -1;
    }
    const long answer = SendCopyData(copyData, "serve=" + serve, timeoutMs, why);
    if (answer < 0) return -1;
    if (answer != 0) {
        // A nonzero answer is read as an errno value: 2 is reported as "No such file or directory
        // (2)".
        why = "quorver did not load the automation library: " +
              std::string(std::strerror(static_cast<int>(answer))) + " (" +
              std::to_string(answer) + ")";
        return -1;
    }
    // The library listens before the answer is sent.
    if (int fd = ConnectUnix(serve); fd >= 0) return fd;
    why = "the automation library is loaded but does not serve " + serve + ": " +
          std::strerror(errno) + " (it serves only where the first client asked)";
    return -1;
}

}  // namespace quorver_auto
