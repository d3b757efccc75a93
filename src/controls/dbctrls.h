// The detail editors: TDBEdit (one line) and TDBMemo (several lines), bound to one field.
#pragma once

#include "data/datasource.h"
#include "forms/controls.h"

namespace controls {

class TDBEdit : public forms::TWinControl {
public:
    explicit TDBEdit(data::TComponent* owner);
    ~TDBEdit() override;
    const char* ClassName() const override { return "TDBEdit"; }
    data::TFieldDataLink& DataLink() { return link_; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;

private:
    data::TFieldDataLink link_;
};

class TDBMemo : public forms::TWinControl {
public:
    explicit TDBMemo(data::TComponent* owner);
    ~TDBMemo() override;
    const char* ClassName() const override { return "TDBMemo"; }
    data::TFieldDataLink& DataLink() { return link_; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;

private:
    data::TFieldDataLink link_;
};

}  // namespace controls
