// Reading the fields of a request, each checked for its type and range.
#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace automation {

QString RequiredString(const QJsonObject& request, const char* key);
std::optional<QString> OptionalString(const QJsonObject& request, const char* key);
// A whole number within [min, max].
int RequiredInt(const QJsonObject& request, const char* key, int min, int max);
int OptionalInt(const QJsonObject& request, const char* key, int min, int max, int fallback);
bool OptionalBool(const QJsonObject& request, const char* key, bool fallback);

// Screen coordinates are kept within this range (far outside any screen, far from overflow).
inline constexpr int kMaxCoordinate = 1 << 20;

}  // namespace automation
