// TPanel: a container with bevels.
#include "controls/extctrls.h"

#include <climits>
#include <cstdint>
#include <variant>

#include <QPainter>
#include <QWidget>

namespace controls {

namespace {

// One bevel ring of the given cut, inside r; returns the rectangle left inside it.
QRect DrawBevel(QPainter& painter, QRect r, TBevelCut cut, int width) {
    // bvNone takes no room, while bvSpace draws nothing but still shrinks the rectangle. A width
    // of 2 turns 185 by 41 into 181 by 37. The loop stops early once nothing is left inside.
    if (cut == bvNone) return r;
    const QColor light = forms::ToQColor(forms::clBtnHighlight);
    const QColor dark = forms::ToQColor(forms::clBtnShadow);
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        if (cut != bvSpace) {
            const QColor topLeft = cut == bvRaised ? light : dark;
            const QColor bottomRight = cut == bvRaised ? dark : light;
            painter.setPen(topLeft);
            painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
            painter.setPen(bottomRight);
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        }
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

// Reads the panel's public fields at each paint and keeps no copy, so a changed property needs
// only an update() to show.
class PanelWidget : public QWidget {
public:
    PanelWidget(TPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QRect r = rect();
        painter.fillRect(r, forms::ToQColor(panel_->Color()));
        // Works from the outside in: outer bevel, border, inner bevel, then the caption centred in
        // what remains. AlignArea adds up the same insets, so a change here must be made there
        // too, or aligned children would cover the bevels.
        r = DrawBevel(painter, r, panel_->BevelOuter, panel_->BevelWidth);
        r.adjust(panel_->BorderWidth, panel_->BorderWidth, -panel_->BorderWidth,
                 -panel_->BorderWidth);
        r = DrawBevel(painter, r, panel_->BevelInner, panel_->BevelWidth);
        if (!panel_->Caption.empty()) {
            painter.setFont(forms::ToQFont(panel_->Font()));
            painter.setPen(forms::ToQColor(panel_->Font().Color));
            painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                             QString::fromStdString(panel_->Caption));
        }
    }

private:
    TPanel* panel_;
};

}  // namespace

bool IntFrom(const data::PropValue& value, int& out) {
    const auto* n = std::get_if<std::int64_t>(&value);
    // The range is checked before the cast, so a 64-bit value that does not fit is refused, not
    // cut. On failure out is left untouched.
    if (!n || *n < INT_MIN || *n > INT_MAX) return false;
    out = static_cast<int>(*n);
    return true;
}

// Takes a real bool or the identifiers True and False; a number or a quoted string is refused and
// out keeps its value.
bool BoolFrom(const data::PropValue& value, bool& out) {
    if (const auto* b = std::get_if<bool>(&value)) {
        out = *b;
        return true;
    }
    std::string ident;
    if (!IdentFrom(value, ident)) return false;
    if (data::SameText(ident, "True"))
        out = true;
    else if (data::SameText(ident, "False"))
        out = false;
    else
        return false;
    return true;
}

// Only an identifier matches: a string value with the same letters is a different alternative of
// the variant and gives false.
bool IdentFrom(const data::PropValue& value, std::string& out) {
    const auto* ident = std::get_if<data::PropIdent>(&value);
    if (!ident) return false;
    out = ident->name;
    return true;
}

bool BevelCutFrom(const data::PropValue& value, TBevelCut& out) {
    static const struct {
        const char* name;
        TBevelCut cut;
    } cuts[] = {
        {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
    std::string ident;
    // On false out has not been written, so callers must test the result before they use it.
    if (!IdentFrom(value, ident)) return false;
    for (const auto& c : cuts) {
        if (data::SameText(ident, c.name)) {
            out = c.cut;
            return true;
        }
    }
    return false;
}

TPanel::TPanel(data::TComponent* owner) : forms::TWinControl(owner) { SetBounds(0, 0, 185, 41); }

QRect TPanel::AlignArea() const {
    // With BorderWidth 3, BevelWidth 1 and only the outer bevel set, the inset is 4, and a client
    // area of 185 by 41 leaves 177 by 33. bvSpace counts like a drawn bevel.
    int inset = BorderWidth;
    if (BevelOuter != bvNone) inset += BevelWidth;
    if (BevelInner != bvNone) inset += BevelWidth;
    QRect area = ClientRect().adjusted(inset, inset, -inset, -inset);
    // Insets larger than the panel would give a negative size, so each side stops at zero.
    if (area.width() < 0) area.setWidth(0);
    if (area.height() < 0) area.setHeight(0);
    return area;
}

void TPanel::BevelsChanged() {
    // Children are not realigned during loading. WidgetIfMade avoids creating the widget just to
    // repaint it.
    if (!IsLoading()) AlignControls();
    if (QWidget* w = WidgetIfMade()) w->update();
}

bool TPanel::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "BevelOuter") || data::SameText(name, "BevelInner")) {
        TBevelCut cut;
        if (!BevelCutFrom(value, cut)) return false;
        (data::SameText(name, "BevelOuter") ? BevelOuter : BevelInner) = cut;
    } else if (data::SameText(name, "BevelWidth") || data::SameText(name, "BorderWidth")) {
        int n;
        // A negative width is refused before anything is stored, as it would push the area
        // outwards.
        if (!IntFrom(value, n) || n < 0) return false;
        (data::SameText(name, "BevelWidth") ? BevelWidth : BorderWidth) = n;
    } else if (data::SameText(name, "Caption")) {
        const auto* text = std::get_if<std::string>(&value);
        if (!text) return false;
        Caption = *text;
    } else {
        return forms::TWinControl::SetProperty(name, value);
    }
    // Reached only after a value was stored; a caption also passes here because it needs the
    // repaint.
    BevelsChanged();
    return true;
}

QWidget* TPanel::CreateWidget(QWidget* parentWidget) { return new PanelWidget(this, parentWidget); }

}  // namespace controls
