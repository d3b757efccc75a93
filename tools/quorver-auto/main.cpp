// quorver-auto: drives a running quorver through its automation library.
//   quorver-auto --pid PID            requests on stdin, one JSON object a line; replies on stdout
//   quorver-auto --pid PID WORDS...   one request (see the usage), its reply on stdout
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "channel.h"
#include "commands.h"

namespace {

using namespace quorver_auto;

constexpr int kExitError = 1;    // the program answered with an error
constexpr int kExitFailure = 2;  // no session, bad usage, lost connection, timeout

void Usage() {
    std::fprintf(stderr,
                 "usage: quorver-auto --pid PID [--timeout SECONDS] [COMMAND ARGS...]\n"
                 "Without a command, reads one JSON request a line from stdin and prints\n"
                 "each reply. Commands:\n%s",
                 CommandUsage());
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // A closed connection must show up as an error here, not as a SIGPIPE, so that the caller
        // can choose the exit status.
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads one line from fd within timeoutMs; false on timeout or end of stream.
bool ReadLine(int fd, std::string& buffer, std::string& line, int timeoutMs) {
    // The deadline is fixed once, so a reply that trickles in cannot stretch the wait: each pass
    // polls only for the time that is left.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is searched before the clock is checked, so a line that has already arrived
        // is returned even when the time is up. Bytes after the line break stay in the buffer for
        // a next call.
        if (size_t end = buffer.find('\n'); end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[65536];
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
    }
}

bool ReplyOk(const std::string& line) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line));
    // A reply that is not a JSON object, or whose "ok" is missing or not a boolean, counts as an
    // error.
    return doc.isObject() && doc.object().value("ok").toBool(false);
}

int OneShot(int fd, const QJsonObject& request, int timeoutMs) {
    // Compact output has no line breaks of its own, which matters because a line break ends a
    // request.
    const std::string line =
        QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString() + "\n";
    if (!WriteAll(fd, line)) {
        std::fprintf(stderr, "quorver-auto: the connection was lost\n");
        return kExitFailure;
    }
    std::string buffer, reply;
    if (!ReadLine(fd, buffer, reply, timeoutMs)) {
        std::fprintf(stderr, "quorver-auto: no reply\n");
        return kExitFailure;
    }
    // The reply is printed even when it reports an error; only the exit status tells the two
    // apart.
    std::printf("%s\n", reply.c_str());
    return ReplyOk(reply) ? 0 : kExitError;
}

// Passes stdin's lines on and prints the replies, in order, one for each line sent.
int Interactive(int fd, int timeoutMs) {
    std::string in, out, line;
    // Replies are matched to requests by count alone. After stdin ends, the loop runs on until the
    // two counts are equal.
    long sent = 0, received = 0;
    bool stdinOpen = true;
    auto lastActivity = std::chrono::steady_clock::now();
    while (stdinOpen || received < sent) {
        // The array is rebuilt on each pass with revents at zero, so after an interrupted poll
        // neither of the blocks below runs.
        pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, static_cast<short>(stdinOpen ? POLLIN : 0), 0}};
        // Once stdin has ended it is left out, as its hang-up would otherwise wake poll at once
        // each time. The 200 ms limit lets the timeout check at the end of the loop run while
        // nothing arrives.
        const int ready = poll(fds, stdinOpen ? 2 : 1, 200);
        if (ready < 0 && errno != EINTR) return kExitFailure;
        // Hang-ups and errors are taken too, so that read reports the end of the connection
        // instead of poll returning again and again.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[65536];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) {
                std::fprintf(stderr, "quorver-auto: the connection was closed\n");
                return kExitFailure;
            }
            out.append(chunk, static_cast<size_t>(n));
            // One read may hold several replies or part of one; an unfinished line waits in out
            // for the next read.
            for (size_t end; (end = out.find('\n')) != std::string::npos;) {
                std::printf("%s\n", out.substr(0, end).c_str());
                // When stdout is a pipe it is buffered, and a caller that waits for this reply
                // before sending more would otherwise hang.
                std::fflush(stdout);
                out.erase(0, end + 1);
                ++received;
            }
            lastActivity = std::chrono::steady_clock::now();
        }
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char chunk[65536];
            const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                stdinOpen = false;
                // The loop below sends only lines that end in a line break, so the added one makes
                // it send the rest.
                if (!in.empty()) in.push_back('\n');  // a last line without its line break
            } else {
                in.append(chunk, static_cast<size_t>(n));
            }
            for (size_t end; (end = in.find('\n')) != std::string::npos;) {
                line = in.substr(0, end + 1);
                in.erase(0, end + 1);
                // Blank lines are not sent and not counted, as the loop would wait for a reply to
                // each counted line.
                if (line.find_first_not_of(" \t\r\n") == std::string::npos) continue;
                if (!WriteAll(fd, line)) return kExitFailure;
                ++sent;
            }
            lastActivity = std::chrono::steady_clock::now();
        }
        // The time runs from the last activity on either side, and only while a reply is due. An
        // idle session with nothing outstanding can thus stay open as long as stdin does.
        if (received < sent && std::chrono::steady_clock::now() - lastActivity >
                                   std::chrono::milliseconds(timeoutMs)) {
            std::fprintf(stderr, "quorver-auto: no reply\n");
            return kExitFailure;
        }
    }
    // An error reply does not change the status here, unlike in OneShot; the reader of stdout has
    // to look at "ok".
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    long pid = 0;
    int timeoutSeconds = 30;
    QStringList words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, is not matched here and falls through to the
        // command words.
        if ((arg == "--pid" || arg == "--timeout") && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // Trailing characters, zero and negative numbers are refused. An empty value leaves
            // end on the null byte but yields 0, so it is refused as well.
            if (!end || *end || value <= 0 || value > 0x7fffffff) {
                Usage();
                return kExitFailure;
            }
            if (arg == "--pid") pid = value;
            else timeoutSeconds = static_cast<int>(std::min(value, 3600L));
        } else if (arg == "-h" || arg == "--help") {
            Usage();
            return 0;
        } else {
            // The first other word starts the command and takes in all that follows, so options
            // must come before it. A later "-5" or "--pid" is an argument of the command.
            for (; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
        }
    }
    if (pid <= 0) {
        Usage();
        return kExitFailure;
    }
    std::optional<QJsonObject> request;
    if (!words.isEmpty()) {
        std::string why;
        // The words are checked before the session is opened, so a mistyped command does not load
        // the library into the program.
        request = RequestFromWords(words, why);
        if (!request) {
            std::fprintf(stderr, "quorver-auto: %s\n", why.c_str());
            return kExitFailure;
        }
    }
    const int timeoutMs = timeoutSeconds * 1000;
    std::string why;
    const int fd = OpenSession(pid, timeoutMs, why);
    if (fd < 0) {
        std::fprintf(stderr, "quorver-auto: %s\n", why.c_str());
        return kExitFailure;
    }
    // An empty request means that no command was given, which selects the stdin mode.
    const int code = request ? OneShot(fd, *request, timeoutMs) : Interactive(fd, timeoutMs);
    close(fd);
    return code;
}
