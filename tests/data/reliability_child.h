// Runs a piece of a test in a forked child process, the way a second program (or a program that
// is killed) would run it. The child reports on a pipe; it never returns into the test runner.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "data/sysutils.h"

namespace reliability {

// A pipe from a child: it writes lines, the parent reads them all once the child is gone.
class ChildReport {
public:
    // Starts body in a child; body gets a function that sends one line to the parent. A child
    // that returns exits with 0; an escaping exception is sent as "exception: <message>".
    explicit ChildReport(const std::function<void(const std::function<void(const std::string&)>&)>& body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const int out = fds[1];
            auto send = [out](const std::string& line) {
                std::string l = line + "\n";
                (void)!write(out, l.data(), l.size());
            };
            try {
                body(send);
            } catch (const data::Exception& e) {
                send(std::string("exception: ") + e.ClassName() + ": " + e.Message());
            } catch (const std::exception& e) {
                send(std::string("exception: ") + e.what());
            }
            _exit(0);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~ChildReport() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    ChildReport(const ChildReport&) = delete;
    ChildReport& operator=(const ChildReport&) = delete;

    pid_t Pid() const { return pid_; }
    // Blocks until the next line; false when the child closed the pipe (it ended).
    bool ReadLine(std::string& line) {
        line.clear();
        char c;
        while (read(fd_, &c, 1) == 1) {
            if (c == '\n') return true;
            line += c;
        }
        return !line.empty();
    }
    // Waits for the child; its wait status.
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
};

}  // namespace reliability
