// TPanel and TSplitter.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "forms/controls.h"

namespace controls {

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TPanel : public forms::TWinControl {
public:
    explicit TPanel(data::TComponent* owner);
    const char* ClassName() const override { return "TPanel"; }
    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    std::string Caption;
    QRect AlignArea() const override;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;

    // Re-places the children and repaints after a bevel or caption change made in code.
    void BevelsChanged();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

class SplitterDragFilter;

class TSplitter : public forms::TGraphicControl {
public:
    explicit TSplitter(data::TComponent* owner);
    ~TSplitter() override;
    const char* ClassName() const override { return "TSplitter"; }
    int MinSize = 30;
    bool AutoSnap = true;
    bool Beveled = false;
    TResizeStyle ResizeStyle = rsPattern;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;

    // The drag, in the parent's coordinates; the splitter's widget calls these.
    void MouseDown(Qt::MouseButton button, int x);
    void MouseMove(Qt::MouseButtons buttons, int x);
    void MouseUp();
    void CancelDrag();

    bool Dragging() const { return resized_ != nullptr; }
    forms::TControl* ResizedControl() const { return resized_; }
    // Where the feedback bar stands, in the parent's coordinates (empty when idle).
    QRect FeedbackRect() const;
    int NewSize() const { return newSize_; }

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    forms::TControl* FindControl() const;
    int WidthFor(int x) const;
    void ShowFeedback(int width);
    void HideFeedback();
    void EndDrag();

    forms::TControl* resized_ = nullptr;
    int downX_ = 0;
    int startWidth_ = 0;
    int minWidth_ = 0;
    int maxWidth_ = 0;
    int newSize_ = 0;
    int barLeft_ = 0;
    QPointer<QWidget> bar_;  // the overlay showing the inverted checkerboard
    QImage snapshot_;        // the parent's pixels at the press, inverted into the bar
    SplitterDragFilter* escFilter_ = nullptr;
};

// Readers of stored property values shared by this layer's controls.
bool IntFrom(const data::PropValue& value, int& out);
bool BoolFrom(const data::PropValue& value, bool& out);
bool IdentFrom(const data::PropValue& value, std::string& out);
bool BevelCutFrom(const data::PropValue& value, TBevelCut& out);

// The pixels of source inside rect (source coordinates) with every other pixel inverted.
QImage CheckerInverted(const QImage& source, const QRect& rect);

}  // namespace controls
