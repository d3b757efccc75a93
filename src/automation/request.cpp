/*
 * Reads single fields from a JSON request and throws RequestError, naming the field, when one has
 * the wrong type or range. A JSON null counts as a missing field throughout: the required readers
 * throw for it, the optional ones return nothing or the fallback. RequiredString and OptionalInt
 * each build on their counterpart, so both forms check a present value alike.
 */
#include "automation/request.h"

#include <QJsonValue>
#include <cmath>

#include "automation/server.h"

namespace automation {

namespace {

QString Field(const char* key) { return QString::fromLatin1(key); }

}  // namespace

QString RequiredString(const QJsonObject& request, const char* key) {
    // An empty string counts as present and is returned.
    if (auto value = OptionalString(request, key)) return *value;
    throw RequestError(QStringLiteral("missing \"%1\"").arg(Field(key)));
}

std::optional<QString> OptionalString(const QJsonObject& request, const char* key) {
    const QJsonValue value = request.value(Field(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw RequestError(QStringLiteral("\"%1\" must be a string").arg(Field(key)));
    return value.toString();
}

int RequiredInt(const QJsonObject& request, const char* key, int min, int max) {
    const QJsonValue value = request.value(Field(key));
    if (value.isUndefined() || value.isNull())
        throw RequestError(QStringLiteral("missing \"%1\"").arg(Field(key)));
    const double number = value.toDouble(NAN);
    // JSON has one number type, so 3.0 passes as 3 while 3.5 fails, as its floor is 3.
    if (!value.isDouble() || !std::isfinite(number) || number != std::floor(number))
        throw RequestError(QStringLiteral("\"%1\" must be a whole number").arg(Field(key)));
    // Compared as doubles before the cast, because casting a double that doesn't fit an int is
    // undefined.
    if (number < min || number > max)
        throw RequestError(
            QStringLiteral("\"%1\" must lie between %2 and %3").arg(Field(key)).arg(min).arg(max));
    return static_cast<int>(number);
}

int OptionalInt(const QJsonObject& request, const char* key, int min, int max, int fallback) {
    const QJsonValue value = request.value(Field(key));
    // The fallback is returned unchecked and may lie outside [min, max].
    if (value.isUndefined() || value.isNull()) return fallback;
    return RequiredInt(request, key, min, max);
}

bool OptionalBool(const QJsonObject& request, const char* key, bool fallback) {
    const QJsonValue value = request.value(Field(key));
    if (value.isUndefined() || value.isNull()) return fallback;
    // Nothing is converted: 1 and "true" are errors.
    if (!value.isBool()) throw RequestError(QStringLiteral("\"%1\" must be true or false").arg(Field(key)));
    return value.toBool();
}

}  // namespace automation
