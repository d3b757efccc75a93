// The one-shot command words of the client, turned into protocol requests.
#pragma once

#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <string>

namespace quorver_auto {

// The request for "tree", "key Ctrl+Delete [TARGET]" and the others; nullopt, with why set,
// for words it does not know or the wrong number of arguments.
std::optional<QJsonObject> RequestFromWords(const QStringList& words, std::string& why);

// The usage text listing the words.
const char* CommandUsage();

}  // namespace quorver_auto
