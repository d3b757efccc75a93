/*
 * Maps a stored font name to a family, with DejaVu Sans in place of names the desktop lacks.
 */
#include "forms/platform_font.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <map>

namespace forms {

std::string ResolveFontFamily(const std::string& storedName) {
    static std::map<std::string, std::string> cache;
    auto it = cache.find(storedName);
    if (it != cache.end()) return it->second;
    std::string family = storedName;
    if (qGuiApp) {
        const QString name = QString::fromStdString(storedName);
        if (!QFontDatabase::families().contains(name, Qt::CaseInsensitive)) {
            family = "DejaVu Sans";
        }
        // Cached only after the font database was asked; an answer given before the application
        // object exists is worked out again.
        cache[storedName] = family;
    } else if (storedName == "MS Sans Serif") {
        family = "DejaVu Sans";
    }
    return family;
}

}  // namespace forms
