// TPanel and TSplitter.
#pragma once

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
};

class TSplitter : public forms::TGraphicControl {
public:
    explicit TSplitter(data::TComponent* owner);
    const char* ClassName() const override { return "TSplitter"; }
    int MinSize = 30;
    bool AutoSnap = true;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
};

}  // namespace controls
