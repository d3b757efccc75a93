// Window requests: "grab", "idle", "close", "minimize", "restore", "raise",
// "quit".
#pragma once

#include <QJsonObject>

#include "automation/server.h"

namespace automation {

void GrabRequest(const QJsonObject& request, ReplyFn reply);
void IdleRequest(const QJsonObject& request, ReplyFn reply);
void CloseRequest(const QJsonObject& request, ReplyFn reply);
void MinimizeRequest(const QJsonObject& request, ReplyFn reply);
void RestoreRequest(const QJsonObject& request, ReplyFn reply);
// Replies first and throws later from the event loop, so success only means that the exception was
// queued.
void RaiseRequest(const QJsonObject& request, ReplyFn reply);
// Throws RequestError when the main form has no widget to close.
void QuitRequest(const QJsonObject& request, ReplyFn reply);

}  // namespace automation
