/*
 * Reads stored property values into plain types and implements a one-line label whose bounds
 * follow its text. Changes of caption, font, scale or the sizing flags lead to AdjustBounds, which
 * measures through TextExtent and sets new bounds only when the size differs. It does nothing
 * while the label is loading, so Loaded repeats it once the stored properties are in. The widget
 * keeps no copy of the label's state and asks for colour, font and caption at each paint.
 */
#include "controls/stdctrls.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace controls {

// Accepts a real bool or the identifiers True and False in either case. When it returns false, out
// is untouched.
bool PropAsBool(const data::PropValue& value, bool& out) {
    if (const bool* b = std::get_if<bool>(&value)) {
        out = *b;
        return true;
    }
    if (const auto* ident = std::get_if<data::PropIdent>(&value)) {
        if (data::SameText(ident->name, "True")) out = true;
        else if (data::SameText(ident->name, "False")) out = false;
        else return false;
        return true;
    }
    return false;
}

bool PropAsInt(const data::PropValue& value, int& out) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        out = static_cast<int>(*i);
        return true;
    }
    return false;
}

bool PropAsString(const data::PropValue& value, std::string& out) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        out = *s;
        return true;
    }
    return false;
}

namespace {

// Has to agree with VisibleCaption: when the mnemonic flag is set, Qt leaves the marking "&" out
// of the drawing, and the measured text must leave it out too.
int TextFlags(const TLabel& label) {
    return Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine |
           (label.ShowAccelChar ? Qt::TextShowMnemonic : 0);
}

// Not transparent: fills its rectangle with its colour, then draws the caption top-left.
class LabelWidget : public QWidget {
public:
    LabelWidget(TLabel* label, QWidget* parent) : QWidget(parent), label_(label) {
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), forms::ToQColor(label_->Color()));
        p.setFont(forms::ToQFont(label_->Font()));
        p.setPen(forms::ToQColor(label_->Font().Color));
        p.drawText(rect(), TextFlags(*label_), QString::fromStdString(label_->Caption()));
    }

private:
    TLabel* label_;
};

}  // namespace

TLabel::TLabel(data::TComponent* owner) : forms::TGraphicControl(owner) {
    SetBounds(0, 0, 65, 17);
}

QWidget* TLabel::CreateWidget(QWidget* parentWidget) {
    return new LabelWidget(this, parentWidget);
}

void TLabel::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    AdjustBounds();
    // Needed even after AdjustBounds, because a new caption may have the same size as the old one.
    if (QWidget* w = WidgetIfMade()) w->update();
}

// The caption as drawn: with ShowAccelChar a single "&" marks the next letter, "&&" is "&".
static QString VisibleCaption(const std::string& caption, bool showAccelChar) {
    const QString text = QString::fromStdString(caption);
    if (!showAccelChar) return text;
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Skips a marking "&" and keeps the character after it, so "&Save && Exit" becomes "Save &
        // Exit". An "&" at the very end is dropped.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        else if (text[i] == QLatin1Char('&')) continue;
        out += text[i];
    }
    return out;
}

QSize TLabel::TextExtent() const {
    const QFontMetrics fm(forms::ToQFont(Font()));
    // The height comes from the font, so an empty caption has width 0 but still a full line's
    // height.
    return QSize(fm.horizontalAdvance(VisibleCaption(caption_, ShowAccelChar)), fm.height());
}

void TLabel::AdjustBounds() {
    if (!AutoSize || IsLoading()) return;
    const QSize size = TextExtent();
    if (size.width() != Width() || size.height() != Height())
        SetBounds(Left(), Top(), size.width(), size.height());
}

void TLabel::Loaded() {
    // The base call goes first: AdjustBounds returns early as long as the loading mark is set.
    forms::TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::FontChanged() {
    forms::TGraphicControl::FontChanged();
    AdjustBounds();
    if (QWidget* w = WidgetIfMade()) w->update();
}

void TLabel::ChangeScale(int m, int d) {
    forms::TGraphicControl::ChangeScale(m, d);
    // Measures again after the base class has scaled, so with AutoSize on the text decides the
    // final size.
    AdjustBounds();
}

bool TLabel::SetProperty(const std::string& name, const data::PropValue& value) {
    if (data::SameText(name, "Caption")) {
        std::string caption;
        if (!PropAsString(value, caption)) return false;
        SetCaption(caption);
        return true;
    }
    if (data::SameText(name, "AutoSize")) {
        if (!PropAsBool(value, AutoSize)) return false;
        // Switching AutoSize on resizes at once; switching it off leaves the bounds as they are.
        AdjustBounds();
        return true;
    }
    if (data::SameText(name, "ShowAccelChar")) {
        if (!PropAsBool(value, ShowAccelChar)) return false;
        AdjustBounds();
        return true;
    }
    return forms::TGraphicControl::SetProperty(name, value);
}

}  // namespace controls
