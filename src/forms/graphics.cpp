/*
 * Turns the framework's colours and fonts into Qt's. A colour with its top bit set is looked up by
 * its low byte in the palette on each call, so it follows the desktop; the others are split into
 * their byte channels. Names are resolved through one constant table whose values stay in the
 * framework's form until ToQColor converts them. Fonts get their family from ResolveFontFamily and
 * a size in pixels, not points.
 */
#include "forms/graphics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>

#include "forms/platform_font.h"

namespace forms {
namespace {

struct NamedColor {
    const char* name;
    TColor color;
};

constexpr NamedColor kColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", clOlive},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", clWhite},
    {"clScrollBar", static_cast<TColor>(0x80000000)},
    {"clBackground", static_cast<TColor>(0x80000001)},
    {"clActiveCaption", static_cast<TColor>(0x80000002)},
    {"clInactiveCaption", static_cast<TColor>(0x80000003)},
    {"clMenu", static_cast<TColor>(0x80000004)},
    {"clWindow", clWindow},
    {"clWindowFrame", static_cast<TColor>(0x80000006)},
    {"clMenuText", static_cast<TColor>(0x80000007)},
    {"clWindowText", clWindowText},
    {"clCaptionText", static_cast<TColor>(0x80000009)},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", static_cast<TColor>(0x80000011)},
    {"clBtnText", static_cast<TColor>(0x80000012)},
    {"clBtnHighlight", clBtnHighlight},
};

// The desktop's palette for the system colours; the classic desktop colours when no
// application object exists yet.
QColor SystemColor(int index) {
    QPalette pal = qApp ? QApplication::palette() : QPalette();
    switch (index) {
    case 0x05: return pal.color(QPalette::Base);
    case 0x06: return pal.color(QPalette::Shadow);
    case 0x07:
    case 0x08:
    case 0x12: return pal.color(QPalette::Text);
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x0F: return pal.color(QPalette::Button);
    case 0x10: return pal.color(QPalette::Dark);
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x14: return pal.color(QPalette::Light);
    case 0x02: return pal.color(QPalette::Highlight);
    // Indexes without a case of their own end here, such as 0x00, 0x01 and 0x04 from the name
    // table.
    default: return pal.color(QPalette::Window);
    }
}

}  // namespace

QColor ToQColor(TColor color) {
    auto u = static_cast<std::uint32_t>(color);
    // TColor is signed, so system colours are negative numbers; the test runs on the unsigned
    // copy. clBtnFace, 0x8000000F, gives index 0x0F and so the palette's Button colour.
    if (u & 0x80000000u) return SystemColor(static_cast<int>(u & 0xFF));
    // Red sits in the low byte: 0x000080 becomes red 128, green 0, blue 0.
    return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

// Compares the name exactly, including case. When no entry matches, color keeps the value it had,
// which AsColor and SetFontProperty rely on.
bool ColorFromIdent(const std::string& ident, TColor& color) {
    for (const auto& c : kColors) {
        if (ident == c.name) {
            color = c.color;
            return true;
        }
    }
    return false;
}

QFont ToQFont(const TFont& f) {
    QFont font(QString::fromStdString(ResolveFontFamily(f.Name)));
    // A negative height is the character height in pixels; a positive one the cell height,
    // taken here as the same pixel size.
    font.setPixelSize(std::max(1, f.Height < 0 ? -f.Height : f.Height));
    font.setBold(f.Bold);
    font.setItalic(f.Italic);
    font.setUnderline(f.Underline);
    font.setStrikeOut(f.StrikeOut);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

}  // namespace forms
