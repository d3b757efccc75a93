// The "tree" request: every window with its controls and their state.
#pragma once

#include <QJsonObject>

namespace automation {

QJsonObject Tree();

}  // namespace automation
