/*
 * Finds, reads and rewrites the alias file. readConfig parses it line by line and stops at the
 * first error; writeAlias checks the new alias, reads the present file through readConfig, puts
 * the alias in and writes the whole list out again. The checks in writeAlias follow the parser's
 * syntax, so a change to one usually needs a change to the other. Failures go through
 * Engine::fail, which records the context and hands back the status.
 */
#include "engine/config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/text_util.h"

namespace engine {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset. Without a usable HOME the path starts from the
// current folder.
std::string configFilePath() {
    if (const char* p = std::getenv("QUORVER_ENGINE_CONFIG"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return (fs::path(x) / "quorver" / "engine.ini").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".config" / "quorver" / "engine.ini").string();
}

namespace {

Status configError(const std::string& path, int line, const std::string& why) {
    return Engine::instance().fail(kConfigError, 0,
                                   fitContext(path + ":" + std::to_string(line) + ": " + why));
}

// The pointer goes into the vector and is good only until the vector grows.
AliasInfo* findAlias(std::vector<AliasInfo>& aliases, const std::string& name) {
    for (auto& a : aliases)
        if (equalsIgnoringCase(a.name, name)) return &a;
    return nullptr;
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos || s.find('\0') != std::string::npos;
}

}  // namespace

// The list is emptied first and filled as lines are read, so after a failure it may hold the
// sections before the bad line.
Status readConfig(const std::string& path, std::vector<AliasInfo>& aliases, bool& exists) {
    aliases.clear();
    std::error_code ec;
    exists = fs::exists(path, ec);
    if (!exists) return kOk;
    std::ifstream in(path, std::ios::binary);
    if (!in) return Engine::instance().fail(kConfigError, 0, fitContext(path + ": cannot be read"));

    std::string raw;
    int lineNo = 0;
    int sectionLine = 0;
    // Starts true so that the first '[' isn't blamed for a section before it.
    bool sawType = true;
    while (std::getline(in, raw)) {
        ++lineNo;
        // Drops a UTF-8 byte order mark, which would otherwise hide a '[' or ';' at the start of
        // the file.
        if (lineNo == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0) raw.erase(0, 3);
        std::string line = trimmed(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // A section is known to be complete only when the next one begins, so the error points
            // back to the line where it opened.
            if (!sawType) return configError(path, sectionLine, "the alias has no TYPE");
            // Also catches a lone "[", so the line has at least two characters when substr below
            // subtracts 2.
            if (line.back() != ']') return configError(path, lineNo, "a section needs a closing ']'");
            std::string name = trimmed(line.substr(1, line.size() - 2));
            if (name.empty()) return configError(path, lineNo, "a section needs an alias name");
            if (findAlias(aliases, name))
                return configError(path, lineNo, "alias '" + name + "' appears twice");
            aliases.push_back(AliasInfo{name, {}, {}});
            sectionLine = lineNo;
            sawType = false;
            continue;
        }
        // Only the first '=' separates: "A=b=c" gives the name A and the value b=c.
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return configError(path, lineNo, "expected NAME=value or [alias]");
        if (aliases.empty())
            return configError(path, lineNo, "a parameter stands before the first [alias]");
        std::string key = trimmed(line.substr(0, eq));
        std::string value = trimmed(line.substr(eq + 1));
        if (key.empty()) return configError(path, lineNo, "a parameter needs a name");
        AliasInfo& alias = aliases.back();
        if (equalsIgnoringCase(key, "TYPE")) {
            if (sawType) return configError(path, lineNo, "TYPE appears twice");
            if (value.empty()) return configError(path, lineNo, "TYPE is empty");
            // Stored in capitals because Engine::openDatabase compares the type exactly.
            alias.type = toUpperAscii(value);
            sawType = true;
            continue;
        }
        if (findParam(alias.params, key))
            return configError(path, lineNo, "parameter '" + key + "' appears twice");
        alias.params.emplace_back(key, value);
    }
    // The last section has no following '[' to trigger the check above.
    if (!sawType) return configError(path, sectionLine, "the alias has no TYPE");
    return kOk;
}

Status writeAlias(const std::string& configPath, const AliasInfo& alias) {
    auto& eng = Engine::instance();
    std::string name = trimmed(alias.name);
    if (name.empty() || name != alias.name || hasLineBreak(name) ||
        name.find_first_of("[]") != std::string::npos)
        return eng.fail(kInvalidParameter, 0, "invalid alias name");
    if (trimmed(alias.type).empty() || hasLineBreak(alias.type))
        return eng.fail(kInvalidParameter, 0, "invalid alias type");
    for (const auto& [key, value] : alias.params) {
        // Refuses names that would read back as something else: a leading '[' opens a section, ';'
        // or '#' makes a comment, '=' moves the split, and TYPE would count as the alias type. The
        // empty test comes first, so key[0] is a real character.
        if (trimmed(key).empty() || trimmed(key) != key || hasLineBreak(key) ||
            key.find('=') != std::string::npos || key[0] == '[' || key[0] == ';' ||
            key[0] == '#' || equalsIgnoringCase(key, "TYPE"))
            return eng.fail(kInvalidParameter, 0, fitContext("invalid parameter name '" + key + "'"));
        if (hasLineBreak(value) || trimmed(value) != value)
            return eng.fail(kInvalidParameter, 0, fitContext("invalid value of '" + key + "'"));
    }

    std::vector<AliasInfo> aliases;
    bool exists = false;
    // A malformed file stops the write before anything on disk is touched.
    if (Status s = readConfig(configPath, aliases, exists)) return s;
    if (AliasInfo* old = findAlias(aliases, name))
        *old = alias;
    else
        aliases.push_back(alias);

    // Built from the parsed aliases alone, so comment lines of the old file are not carried over.
    std::ostringstream out;
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        if (i) out << "\n";
        out << "[" << aliases[i].name << "]\n";
        out << "TYPE=" << aliases[i].type << "\n";
        for (const auto& [key, value] : aliases[i].params) out << key << "=" << value << "\n";
    }

    std::error_code ec;
    fs::path target(configPath);
    // An error here is not reported at once; without the folder the temporary file can't be
    // opened, and that gives kIoError below.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path temp = target;
    temp += ".new";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << out.str();
        // Pushes buffered text out so that a failed write shows in the stream's state before it is
        // tested. The block then closes the file ahead of the rename.
        f.flush();
        if (!f) return eng.fail(kIoError, 0, fitContext(temp.string() + ": cannot be written"));
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return eng.fail(kIoError, 0, fitContext(configPath + ": cannot be replaced"));
    }
    return kOk;
}

}  // namespace engine
