// Table passwords. A protected table has a file beside it, <table file>.pwd, holding one
// Argon2id hash (libsodium's crypto_pwhash_str form); the password itself is never stored.
#pragma once

#include <string>
#include <vector>

#include "engine/status.h"

namespace engine::native {

std::string passwordFileFor(const std::string& tableFile);

// Protects the table with password; an empty password removes the protection.
Status setTablePassword(const std::string& tableFile, const std::string& password);

// kOk when the table carries no password or one of the given passwords matches it;
// kInsufficientRights otherwise (also when the hash file cannot be read).
Status checkTablePassword(const std::string& tableFile, const std::vector<std::string>& passwords,
                          const std::string& label);

}  // namespace engine::native
