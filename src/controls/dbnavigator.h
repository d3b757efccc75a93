// TDBNavigator: ten picture buttons that move and edit the rows of a data source.
#pragma once

#include <array>
#include <bitset>
#include <functional>
#include <memory>

#include <QImage>

#include "data/datasource.h"
#include "forms/controls.h"

class QWidget;

namespace controls {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost,
                    nbCancel, nbRefresh };
inline constexpr int NavButtonCount = 10;
using TButtonSet = std::bitset<NavButtonCount>;

class TDBNavigator;
class NavButton;

// The navigator's link: turns the data source's notices into enabling passes.
class TNavDataLink : public data::TDataLink {
public:
    explicit TNavDataLink(TDBNavigator* navigator) : navigator_(navigator) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;

private:
    TDBNavigator* navigator_;
};

// The timer behind the auto-repeat of nbPrior and nbNext. The default one runs a QTimer;
// tests put in one whose ticks they fire themselves.
class NavRepeatTimer {
public:
    virtual ~NavRepeatTimer() = default;
    virtual void Start(int intervalMs) = 0;  // (re)arms the timer
    virtual void Stop() = 0;
    std::function<void()> OnTick;
};
std::unique_ptr<NavRepeatTimer> MakeQtRepeatTimer();

class TDBNavigator : public forms::TWinControl {
public:
    static constexpr int InitRepeatPause = 400;  // ms from the press to the first step
    static constexpr int RepeatPause = 100;      // ms between later steps

    explicit TDBNavigator(data::TComponent* owner);
    ~TDBNavigator() override;
    const char* ClassName() const override { return "TDBNavigator"; }
    bool ButtonEnabled(TNavigateBtn button) const;
    void BtnClick(TNavigateBtn button);
    bool Flat = false;
    bool ConfirmDelete = true;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;
    void Notification(data::TComponent* component, bool removing) override;
    void Loaded() override;

    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source);
    TButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(TButtonSet buttons);
    void SetFlat(bool on);

    // Applies the minimum size and cuts an unaligned width to a multiple of the buttons.
    void SetBounds(int left, int top, int width, int height) override;
    // Button geometry in the bar's coordinates (empty for a hidden button).
    QRect ButtonRect(TNavigateBtn button) const;
    QWidget* ButtonWidget(TNavigateBtn button) const;

    void SetRepeatTimer(std::unique_ptr<NavRepeatTimer> timer);

    // Enabling passes, run by the link's notices.
    void ActiveChanged();
    void DataChanged();
    void EditingChanged();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    friend class NavButton;
    void LayoutButtons();
    void ApplyRules(std::initializer_list<TNavigateBtn> buttons);
    bool Rule(TNavigateBtn button) const;
    void SetButtonEnabled(TNavigateBtn button, bool on);
    // Called by the buttons' widgets.
    void ButtonPressed(TNavigateBtn button);
    void ButtonReleased(TNavigateBtn button, bool click);
    void RepeatTick();

    TNavDataLink link_;
    TButtonSet visible_;
    std::array<bool, NavButtonCount> enabled_{};
    std::array<NavButton*, NavButtonCount> buttons_{};
    std::unique_ptr<NavRepeatTimer> repeat_;
    int repeating_ = -1;  // the button whose timer runs
};

// The two pictures of a button side by side (normal, then disabled) on the olive key colour.
QImage NavGlyphStrip(TNavigateBtn button);
// One picture with the key colour (the bottom-left pixel's) made transparent.
QImage NavGlyph(TNavigateBtn button, bool enabled);

}  // namespace controls
