// Locks between programs on one table, held on a lock file beside it (<table file>.lck).
// They are open-file-description byte-range locks: the kernel drops them when the holder closes
// the file or dies, so a killed program never leaves a row locked. Byte 0 is the table's
// share lock (read lock: shared open; write lock: exclusive open); each row locks one byte at
// an offset hashed from its key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/status.h"

namespace engine::native {

class LockFile {
public:
    // Opens (or, when writable, creates) the lock file. Without write access the rows cannot be
    // locked; a read-only cursor needs no row locks.
    static std::unique_ptr<LockFile> open(const std::string& path, bool writable);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    bool canLockRows() const { return writable_; }
    // false when another holder conflicts.
    bool lockTable(bool exclusive);
    bool tryLockRow(std::uint64_t keyHash);
    void unlockRow(std::uint64_t keyHash);

private:
    LockFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
    bool setLock(short type, std::int64_t offset);
    int fd_;
    bool writable_;
};

}  // namespace engine::native
