/*
 * Keeps one process-wide map from upper-cased names to byte blocks. It stores pointer and size
 * only, so registered bytes must stay alive as long as they can be found.
 */
#include "forms/stream/resources.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace forms {
namespace {

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Built on the first call, so static objects elsewhere can register in whatever order they are
// initialised.
std::map<std::string, ResourceBlock>& Table() {
    static std::map<std::string, ResourceBlock> table;
    return table;
}

}  // namespace

void RegisterResource(const std::string& name, const std::uint8_t* data, std::size_t size) {
    Table()[Upper(name)] = ResourceBlock{data, size};
}

void UnregisterResource(const std::string& name) { Table().erase(Upper(name)); }

bool FindResource(const std::string& name, ResourceBlock& block) {
    auto it = Table().find(Upper(name));
    // On a miss the caller's block is left untouched.
    if (it == Table().end()) return false;
    block = it->second;
    return true;
}

}  // namespace forms
