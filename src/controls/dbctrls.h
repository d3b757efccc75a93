// The detail editors: TDBEdit (one line) and TDBMemo (several lines), bound to one field.
#pragma once

#include <climits>
#include <exception>
#include <string>

#include "data/datasource.h"
#include "forms/controls.h"

class QLineEdit;
class QPlainTextEdit;
class QKeyEvent;

namespace controls {

class DBEditWidget;
class DBMemoWidget;

// Hands an exception that escaped a user action to the application's error box.
void ReportException(std::exception_ptr error);

// What a key means to an editor's key table.
enum class EditorKey {
    Other,      // the text box's own (caret movement, selection, copy, ...)
    Character,  // a printable character
    Editing,    // Backspace, Delete, Shift+Insert, Ctrl+V, Ctrl+X
    Enter,      // Enter or Ctrl+Enter (also Shift+Enter)
    TabChar,    // Ctrl+Tab: a tab character
    Escape,
};
EditorKey ClassifyKey(const QKeyEvent* event);

// Line breaks: any of CR LF, CR and LF to LF (for the text box) and LF to CR LF (for the field).
std::string LineBreaksToLf(const std::string& text);
std::string LineBreaksToCrLf(const std::string& text);

class TDBEdit : public forms::TWinControl {
public:
    explicit TDBEdit(data::TComponent* owner);
    ~TDBEdit() override;
    const char* ClassName() const override { return "TDBEdit"; }
    data::TFieldDataLink& DataLink() { return link_; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;
    void Notification(data::TComponent* component, bool removing) override;
    void SetName(const std::string& name) override;
    void Loaded() override;
    void FontChanged() override;
    void ChangeScale(int m, int d) override;

    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
    const std::string& DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    data::TField* Field() const { return link_.Field(); }

    bool AutoSize = true;
    bool AutoSelect = true;
    int MaxLength() const { return maxLength_; }  // 0: no limit of the box's own
    void SetMaxLength(int length);
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool on);

    // The marks of the binding.
    bool EditingMark() const { return link_.Editing() && link_.CanModify(); }
    bool ChangedMark() const { return link_.Modified(); }
    bool HasFocusMark() const { return focused_; }

    QLineEdit* Editor();
    std::string Text();
    void SelectAll();
    // The cut, paste and undo requests: they begin editing first.
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();

    // The font's line height plus 8 (with AutoSize on).
    void AdjustHeight();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void SyncWidget() override;

private:
    friend class DBEditWidget;
    DBEditWidget* EditWidget();
    void DataChange();
    void EditingChange();
    void UpdateData();
    bool FocusRequest();
    // The begin-editing request of a key; false when the editor stays read-only.
    bool BeginEditing();
    bool KeyPress(QKeyEvent* event);  // true: the key is consumed here
    void Enter(Qt::FocusReason reason);
    void Exit();
    void SetFocused(bool on);
    bool DrawsOwnText() const;

    data::TFieldDataLink link_;
    int maxLength_ = 0;
    data::TAlignment alignment_ = data::taLeftJustify;
    bool focused_ = false;
    bool writing_ = false;
};

class TDBMemo : public forms::TWinControl {
public:
    explicit TDBMemo(data::TComponent* owner);
    ~TDBMemo() override;
    const char* ClassName() const override { return "TDBMemo"; }
    data::TFieldDataLink& DataLink() { return link_; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    bool ResolveReference(const std::string& name, data::TComponent* target) override;
    void Notification(data::TComponent* component, bool removing) override;
    void SetName(const std::string& name) override;

    data::TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(data::TDataSource* source) { link_.SetDataSource(source); }
    const std::string& DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    data::TField* Field() const { return link_.Field(); }

    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool on);
    // Characters the memo can hold; a longer value shows the capacity message instead.
    int Capacity = INT_MAX / 4;

    bool EditingMark() const { return link_.Editing() && link_.CanModify(); }
    bool ChangedMark() const { return link_.Modified(); }
    bool HasFocusMark() const { return focused_; }
    bool IsMemoLoaded() const { return memoLoaded_; }  // the loaded mark

    QPlainTextEdit* Editor();
    // The memo's text with CR LF line breaks.
    std::string Text();
    void LoadMemo();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void SyncWidget() override;

private:
    friend class DBMemoWidget;
    DBMemoWidget* MemoWidget();
    void DataChange();
    void EditingChange();
    void UpdateData();
    bool FocusRequest();
    bool BeginEditing();
    bool KeyPress(QKeyEvent* event);
    void Enter();
    void Exit();
    void SetFocused(bool on);
    void SetMemoText(const std::string& text);
    void TextEdited();

    data::TFieldDataLink link_;
    bool focused_ = false;
    bool writing_ = false;
    bool memoLoaded_ = false;
    bool settingText_ = false;
};

}  // namespace controls
