// The state of one component of a form, for the "tree" request.
#pragma once

#include <QJsonObject>
#include <QWidget>
#include <optional>

#include "data/classes.h"

namespace automation {

// window: the form's top-level widget, which geometry is measured from.
QJsonObject ComponentEntry(data::TComponent* component, QWidget* window);

}  // namespace automation
