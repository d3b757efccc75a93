// A request line of the automation protocol on arbitrary bytes: the JSON reader, then the
// field readers and the key-name parser that the commands use. Bad input is a RequestError.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>

#include "automation/keynames.h"
#include "automation/request.h"
#include "automation/server.h"

using namespace automation;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(kMaxLineLength)) return 0;
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isObject()) return 0;
    const QJsonObject request = doc.object();
    try {
        (void)OptionalString(request, "command");
        (void)OptionalInt(request, "x", -kMaxCoordinate, kMaxCoordinate, 0);
        (void)OptionalBool(request, "wait", false);
        (void)RequiredInt(request, "row", 0, 1 << 30);
    } catch (const RequestError&) {
    }
    for (const char* key : {"key", "modifier", "text"}) {
        try {
            const QString name = RequiredString(request, key);
            if (key[0] == 'k') (void)ParseKeyName(name);
            if (key[0] == 'm') (void)ParseModifier(name);
            if (key[0] == 't' && !name.isEmpty()) (void)StrokeForCharacter(name.left(1));
        } catch (const RequestError&) {
        }
    }
    return 0;
}
