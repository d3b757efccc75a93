// TLabel: a caption that sizes itself to its text.
#pragma once

#include <QSize>

#include "forms/controls.h"

namespace controls {

// Stored property values as the stream reader hands them over; false when of another kind.
bool PropAsBool(const data::PropValue& value, bool& out);
bool PropAsInt(const data::PropValue& value, int& out);
bool PropAsString(const data::PropValue& value, std::string& out);

class TLabel : public forms::TGraphicControl {
public:
    explicit TLabel(data::TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool AutoSize = true;
    // "&x" underlines x and "&&" shows one "&", as in menu texts.
    bool ShowAccelChar = true;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;

    void Loaded() override;
    void FontChanged() override;
    void ChangeScale(int m, int d) override;

    // Size of the caption drawn on one line in the label's font.
    QSize TextExtent() const;
    // With AutoSize on: takes the text's size, the left edge staying put.
    void AdjustBounds();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;

private:
    std::string caption_;
};

}  // namespace controls
