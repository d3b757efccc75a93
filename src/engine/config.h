// The engine's configuration file: INI-style, one section per alias.
//
//   [Drukomel]
//   TYPE=STANDARD
//   PATH=/home/me/news
//
// Lines starting with ';' or '#' are comments. Section and parameter names compare ignoring
// case. Every section needs a TYPE; it is reported as the alias type, not as a parameter.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

// QUORVER_ENGINE_CONFIG, else $XDG_CONFIG_HOME/quorver/engine.ini, else
// ~/.config/quorver/engine.ini.
std::string configFilePath();

// Reads every alias of the file. A missing file gives no aliases and exists = false; a
// malformed one fails with kConfigError, its context naming the file and line.
Status readConfig(const std::string& path, std::vector<AliasInfo>& aliases, bool& exists);

// Adds the alias to the file, or replaces the section of the same name; creates the file and
// its folder when missing. The file is replaced as a whole (written beside it, then renamed).
Status writeAlias(const std::string& configPath, const AliasInfo& alias);

}  // namespace engine
