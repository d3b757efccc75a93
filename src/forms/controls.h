// TControl and TWinControl: components with a place on the screen, each presented by a
// Qt widget that it owns. Our code frees controls (children first, last first); a widget
// never frees the widget of another control.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "data/classes.h"
#include "forms/graphics.h"

namespace forms {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TWinControl;

class TControl : public data::TComponent {
public:
    explicit TControl(data::TComponent* owner);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    virtual void SetBounds(int left, int top, int width, int height);
    QRect BoundsRect() const { return QRect(left_, top_, width_, height_); }
    // The client area in the control's own coordinates (a window: without its frame).
    virtual QRect ClientRect() const { return QRect(0, 0, width_, height_); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool on);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool on);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);  // turns ParentFont off
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool on);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    // The stored mouse pointer name (crDefault unless stored, e.g. crHSplit).
    const std::string& Cursor() const { return cursor_; }
    void SetCursor(const std::string& cursor);

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; }

    // Non-windowed controls (labels, splitter) come before windowed ones in a parent's list.
    virtual bool IsWindowed() const { return false; }

    // The widget presenting this control (made on first use).
    QWidget* Widget();
    QWidget* WidgetIfMade() const { return widget_; }
    // The widget that children's widgets are placed in (the window: its scrolled canvas).
    virtual QWidget* ClientWidget() { return Widget(); }

    // The scaling step: M/D with halves rounded away from zero.
    virtual void ChangeScale(int m, int d);
    // The font changed (own or the parent's): self-sizing controls size themselves here.
    virtual void FontChanged();

    bool SetProperty(const std::string& name, const data::PropValue& value) override;

protected:
    // Makes the Qt widget; the base makes a plain QWidget.
    virtual QWidget* CreateWidget(QWidget* parentWidget);
    // Applies geometry, font, colour, visibility and enabling to the widget.
    virtual void SyncWidget();
    // Called on a child whose container's font changed: follows it when ParentFont is on.
    void ParentFontChanged();
    // Records a new place and size, leaving the widget as it is (the window system moved it).
    void StoreBounds(int left, int top, int width, int height);

private:
    friend class TWinControl;
    void ApplyFont();  // font to the widget, FontChanged, children that follow it
    void AttachWidget(QWidget* parentWidget);
    TWinControl* parent_ = nullptr;
    QWidget* widget_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TFont font_;
    bool parentFont_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    std::string cursor_ = "crDefault";
};

// A control that is drawn on its parent (no focus): labels, the splitter.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    const char* ClassName() const override { return "TGraphicControl"; }
};

class TWinControl : public TControl {
public:
    explicit TWinControl(data::TComponent* owner);
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    bool IsWindowed() const override { return true; }

    // Children: non-windowed first, then windowed, each group in insertion order.
    const std::vector<TControl*>& Controls() const { return controls_; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    // The area aligned children are placed in (the client rect shrunk by bevels).
    virtual QRect AlignArea() const { return ClientRect(); }
    // Places the aligned children (passes alTop, alBottom, alLeft, alRight, alClient).
    virtual void AlignControls();
    void SetBounds(int left, int top, int width, int height) override;

    bool CanFocus() const;  // it and all its containers visible and enabled
    bool Focused() const;
    virtual void SetFocus();
    // Tab stops below this control, depth first by TabOrder.
    std::vector<TWinControl*> TabList();
    // Every windowed control below this one, depth first by TabOrder, tab stop or not.
    std::vector<TWinControl*> TabOrderList();
    // Places the aligned children here and in every container below.
    void RealignAll();

    void ChangeScale(int m, int d) override;

private:
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};

// Rounds a * m / d to the nearest integer, halves away from zero.
int MulDiv(int a, int m, int d);

// The control whose widget is w or holds w, or nullptr.
TControl* ControlFromWidget(QWidget* w);
// The window (TForm) that a control lies in, or nullptr.
class TForm;
TForm* GetParentForm(TControl* control);

}  // namespace forms
