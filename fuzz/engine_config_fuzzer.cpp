// The engine configuration file parser on arbitrary file contents. The input is handed over as
// an in-memory file so that the parser reads it through its ordinary path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/config.h"

namespace {

int MemoryFile() {
    static int fd = memfd_create("engine.ini", 0);
    if (fd < 0) std::abort();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = MemoryFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    std::vector<engine::AliasInfo> aliases;
    bool exists = false;
    engine::Status s = engine::readConfig("/proc/self/fd/" + std::to_string(fd), aliases, exists);
    if (!exists) std::abort();
    if (s == engine::kOk) {
        for (const auto& alias : aliases) {
            if (alias.name.empty() || alias.type.empty()) std::abort();
            (void)engine::findParam(alias.params, "PATH");
        }
    } else if (s != engine::kConfigError) {
        std::abort();
    }
    return 0;
}
