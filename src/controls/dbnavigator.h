// TDBNavigator: ten picture buttons that move and edit the rows of a data source.
#pragma once

#include "data/datasource.h"
#include "forms/controls.h"

namespace controls {

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost,
                    nbCancel, nbRefresh };

class TDBNavigator : public forms::TWinControl {
public:
    explicit TDBNavigator(data::TComponent* owner);
    ~TDBNavigator() override;
    const char* ClassName() const override { return "TDBNavigator"; }
    bool ButtonEnabled(TNavigateBtn button) const;
    void BtnClick(TNavigateBtn button);
    bool Flat = false;
    bool ConfirmDelete = true;
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;
};

}  // namespace controls
