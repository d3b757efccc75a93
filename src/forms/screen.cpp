/*
 * Answers with the screen's pixel density, measures a font's height and passes on word of freed
 * components, keeping its override and observer in function-local statics built on first use.
 */
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "forms/forms.h"

namespace forms {
namespace {
int& StoredPpi() {
    static int ppi = 0;
    return ppi;
}
FreeObserver& Observer() {
    static FreeObserver observer;
    return observer;
}
}  // namespace

// A stored value above 0 wins, then the primary screen's rounded logical DPI; 96 serves when there
// is no application object or screen yet.
int ScreenPixelsPerInch() {
    if (StoredPpi() > 0) return StoredPpi();
    if (qGuiApp && QGuiApplication::primaryScreen()) {
        int ppi = static_cast<int>(std::lround(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
        if (ppi > 0) return ppi;
    }
    return 96;
}

// Passing 0 or less drops the override.
void SetScreenPixelsPerInch(int ppi) { StoredPpi() = ppi; }

int MeasureTextHeight(const TFont& font) { return QFontMetrics(ToQFont(font)).height(); }

void SetFreeObserver(FreeObserver observer) { Observer() = std::move(observer); }

void NotifyFreeing(data::TComponent* component) {
    if (Observer()) Observer()(component);
}

}  // namespace forms
