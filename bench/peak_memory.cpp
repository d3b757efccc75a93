/*
 * Measures the peak memory of a table walk in a process of its own. MeasureWalk starts the running
 * program again with a --walk argument; there RunWalkHelper walks the table and prints two
 * numbers, which come back through a pipe.
 */
#include "peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "table_setup.h"

namespace bench {

bool RunWalkHelper(int argc, char** argv, int& code) {
    const char* prefix = "--walk=";
    if (argc < 2 || std::strncmp(argv[1], prefix, std::strlen(prefix)) != 0) return false;
    const std::string alias = argv[1] + std::strlen(prefix);
    // Stays 1 unless the walk reaches its end, so an exception turns into a failed exit code.
    code = 1;
    try {
        auto t = MakeTable(alias);
        long long rows = 0;
        for (t->table->First(); !t->table->Eof(); t->table->Next()) ++rows;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%ld %lld\n", usage.ru_maxrss, rows);
        code = 0;
        t.reset();
        data::FinalizeSessions();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "walk: %s\n", e.what());
    }
    return true;
}

bool MeasureWalk(const std::string& alias, long& peakKib, std::int64_t& rows) {
    int out[2];
    if (pipe(out) != 0) return false;
    const std::string arg = "--walk=" + alias;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/proc/self/exe", "bench-walk", arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent must drop its own write end, or read would never see the end of the output.
    close(out[1]);
    char text[128] = {};
    std::size_t used = 0;
    ssize_t n;
    while (used + 1 < sizeof text && (n = read(out[0], text + used, sizeof text - 1 - used)) > 0)
        used += std::size_t(n);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long walked = 0;
    // Also catches exit code 127 from a failed execl. rows is written only on success.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text, "%ld %lld", &peakKib, &walked) != 2)
        return false;
    rows = walked;
    return true;
}

}  // namespace bench
