// TDBGrid: the rows of a data source, one column per field.
#pragma once

#include "data/datasource.h"
#include "forms/controls.h"

namespace controls {

class TDBGrid : public forms::TWinControl {
public:
    explicit TDBGrid(data::TComponent* owner);
    ~TDBGrid() override;
    const char* ClassName() const override { return "TDBGrid"; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;
};

}  // namespace controls
