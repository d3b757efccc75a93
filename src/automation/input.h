// Keyboard and mouse requests: "key", "text", "mouse", "wheel".
#pragma once

#include <QJsonObject>

#include "automation/server.h"

namespace automation {

void KeyRequest(const QJsonObject& request, ReplyFn reply);
void TextRequest(const QJsonObject& request, ReplyFn reply);
void MouseRequest(const QJsonObject& request, ReplyFn reply);
void WheelRequest(const QJsonObject& request, ReplyFn reply);

}  // namespace automation
