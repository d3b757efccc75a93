/*
 * Places the table's share lock and its row locks as one-byte ranges on a single descriptor.
 * Everything goes through setLock, which never waits for another holder, so a conflict comes back
 * at once as false.
 */
#include "engine/native/row_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace engine::native {

namespace {
// Keeps the low 62 bits and adds 1, giving 1 to 2^62: hash 0 locks byte 1, never byte 0. Keys that
// agree in those bits share a byte.
std::int64_t rowOffset(std::uint64_t keyHash) {
    return 1 + static_cast<std::int64_t>(keyHash & ((std::uint64_t(1) << 62) - 1));
}
}  // namespace

std::unique_ptr<LockFile> LockFile::open(const std::string& path, bool writable) {
    int fd = -1;
    if (writable) fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return nullptr;
    return std::unique_ptr<LockFile>(new LockFile(fd, writable));
}

LockFile::~LockFile() { ::close(fd_); }

bool LockFile::setLock(short type, std::int64_t offset) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0;
    // Only an interrupted call is repeated. The bytes need not exist, so the lock file can stay
    // empty.
    while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool LockFile::lockTable(bool exclusive) {
    // The kernel grants a write lock only on a descriptor open for writing.
    if (exclusive && !writable_) return false;
    return setLock(exclusive ? F_WRLCK : F_RDLCK, 0);
}

bool LockFile::tryLockRow(std::uint64_t keyHash) {
    return writable_ && setLock(F_WRLCK, rowOffset(keyHash));
}

void LockFile::unlockRow(std::uint64_t keyHash) {
    if (writable_) setLock(F_UNLCK, rowOffset(keyHash));
}

}  // namespace engine::native
