// TLabel: a caption that sizes itself to its text.
#pragma once

#include "forms/controls.h"

namespace controls {

class TLabel : public forms::TGraphicControl {
public:
    explicit TLabel(data::TComponent* owner);
    const char* ClassName() const override { return "TLabel"; }
    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool AutoSize = true;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;

private:
    std::string caption_;
};

}  // namespace controls
