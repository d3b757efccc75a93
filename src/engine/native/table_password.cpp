/*
 * Sets, removes and checks the password of a table through a one-line hash file beside it.
 * setTablePassword replaces that file in one step, and checkTablePassword, which openTable calls
 * before it locks or opens the table, compares the session's passwords with it. Only a missing
 * file counts as no password.
 */
#include "engine/native/table_password.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/engine.h"
#include "engine/text_util.h"

namespace engine::native {

std::string passwordFileFor(const std::string& tableFile) { return tableFile + ".pwd"; }

Status setTablePassword(const std::string& tableFile, const std::string& password) {
    auto& eng = Engine::instance();
    const std::string path = passwordFileFor(tableFile);
    std::error_code ec;
    if (password.empty()) {
        // Removing a file that does not exist sets no error, so clearing an unprotected table
        // succeeds.
        std::filesystem::remove(path, ec);
        if (ec) return eng.fail(kIoError, 0, fitContext(path + ": cannot be removed"));
        return kOk;
    }
    if (sodium_init() < 0) return eng.fail(kCannotLoadEngine, 0, "libsodium cannot start");
    // Only the first 255 characters of a session password count, so only they are hashed.
    const std::string significant = significantPassword(password);
    // The string carries its own salt and cost settings, so checking needs nothing but the hash
    // and a password.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, significant.data(), significant.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return eng.fail(kIoError, 0, "out of memory while hashing the password");
    // Written in full beside the target and then renamed over it, so a failed write leaves the old
    // password in force.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << hash << "\n";
        out.flush();
        if (!out) return eng.fail(kIoError, 0, fitContext(temp + ": cannot be written"));
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return eng.fail(kIoError, 0, fitContext(path + ": cannot be written"));
    }
    return kOk;
}

Status checkTablePassword(const std::string& tableFile, const std::vector<std::string>& passwords,
                          const std::string& label) {
    const std::string path = passwordFileFor(tableFile);
    struct stat st {};
    // lstat also sees a dangling link. That, or any error other than ENOENT, goes on to the read
    // below, which refuses access if it fails.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return kOk;
    auto& eng = Engine::instance();
    std::ifstream in(path, std::ios::binary);
    std::string hash;
    // crypto_pwhash_STRBYTES includes the closing zero byte, so a valid line is shorter than that.
    if (!in || !std::getline(in, hash) || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES)
        return eng.fail(kInsufficientRights, 0, fitContext(label + ": its password file is unreadable"));
    if (sodium_init() < 0) return eng.fail(kCannotLoadEngine, 0, "libsodium cannot start");
    // One match is enough. Each try costs a full Argon2id run, so a long password list slows the
    // open.
    for (const std::string& p : passwords)
        if (crypto_pwhash_str_verify(hash.c_str(), p.data(), p.size()) == 0) return kOk;
    return eng.fail(kInsufficientRights, 0, fitContext(label));
}

}  // namespace engine::native
