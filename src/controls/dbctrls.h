// The detail editors: TDBEdit (one line) and TDBMemo (several lines), bound to one field.
#pragma once

#include <climits>
#include <exception>
#include <string>

#include "data/datasource.h"
#include "forms/controls.h"

class QLineEdit;
class QPlainTextEdit;
class QFocusEvent;
class QKeyEvent;
class QMenu;
class QPoint;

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

// What the detail editors share: the binding to one field, the writing and focus marks, and
// the reactions to the link, the keys and leaving the editor.
class TDBFieldControl : public forms::TWinControl {
public:
    ~TDBFieldControl() override;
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

    // The marks of the binding.
    bool EditingMark() const { return link_.Editing() && link_.CanModify(); }
    bool ChangedMark() const { return link_.Modified(); }
    bool HasFocusMark() const { return focused_; }

    // The text as it is written to the field.
    virtual std::string Text() = 0;
    // The cut, paste and undo requests: they begin editing first.
    virtual void CutToClipboard() = 0;
    virtual void PasteFromClipboard() = 0;
    virtual void Undo() = 0;

protected:
    explicit TDBFieldControl(data::TComponent* owner);
    void SyncWidget() override;

    // Shows the field's value in the box, unless the box is writing it right now.
    virtual void DataChange() = 0;
    virtual void SetEditorWritable(bool on) = 0;
    virtual void WriteField(data::TField& field, const std::string& text) = 0;
    // False while the box holds something other than the field's value.
    virtual bool ValueLoaded() const { return true; }
    // Whether entry and exit show the value again (edit text with the focus, else display text).
    virtual bool ReshowsOnFocus() const { return true; }
    // Marks the text whose write failed, as the box takes the focus back.
    virtual void MarkRejectedText() {}

    bool Writable() const { return EditingMark() && ValueLoaded(); }
    void EditingChange();
    // The begin-editing request of a key; false when the editor stays read-only.
    bool BeginEditing();
    // A printable key: a character the field refuses beeps and is consumed.
    bool CharacterKey(const QKeyEvent* event);
    // Shows the field's value again and drops the changed mark.
    void ShowFieldValue();
    void SetFocused(bool on);
    void Exit();
    // Shows the box's own context menu with cut, paste and undo going through the requests.
    void PopupEditMenu(QMenu* menu, const QPoint& globalPos);

    data::TFieldDataLink link_;
    bool focused_ = false;
    bool writing_ = false;

private:
    void UpdateData();
    bool FocusRequest();
};

// Switching windows or opening a menu is no exit from the editor.
bool LeavesEditor(const QFocusEvent* event);

class TDBEdit : public TDBFieldControl {
public:
    explicit TDBEdit(data::TComponent* owner);
    ~TDBEdit() override;
    const char* ClassName() const override { return "TDBEdit"; }
    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    void Loaded() override;
    void FontChanged() override;
    void ChangeScale(int m, int d) override;

    bool AutoSize = true;
    bool AutoSelect = true;
    int MaxLength() const { return maxLength_; }  // 0: no limit of the box's own
    void SetMaxLength(int length);

    QLineEdit* Editor();
    std::string Text() override;
    void SelectAll();
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;

    // The font's line height plus 8 (with AutoSize on).
    void AdjustHeight();

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void DataChange() override;
    void SetEditorWritable(bool on) override;
    void WriteField(data::TField& field, const std::string& text) override;
    void MarkRejectedText() override { SelectAll(); }

private:
    friend class DBEditWidget;
    DBEditWidget* EditWidget();
    bool KeyPress(QKeyEvent* event);  // true: the key is consumed here
    void Enter(Qt::FocusReason reason);
    bool DrawsOwnText() const;

    int maxLength_ = 0;
    data::TAlignment alignment_ = data::taLeftJustify;
};

class TDBMemo : public TDBFieldControl {
public:
    explicit TDBMemo(data::TComponent* owner);
    ~TDBMemo() override;
    const char* ClassName() const override { return "TDBMemo"; }

    // Characters the memo can hold; a longer value shows the capacity message instead.
    int Capacity = INT_MAX / 4;
    bool IsMemoLoaded() const { return memoLoaded_; }  // the loaded mark

    QPlainTextEdit* Editor();
    // The memo's text with CR LF line breaks.
    std::string Text() override;
    void LoadMemo();
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void Undo() override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget) override;
    void DataChange() override;
    void SetEditorWritable(bool on) override;
    void WriteField(data::TField& field, const std::string& text) override;
    bool ValueLoaded() const override { return memoLoaded_; }
    bool ReshowsOnFocus() const override;

private:
    friend class DBMemoWidget;
    DBMemoWidget* MemoWidget();
    bool KeyPress(QKeyEvent* event);
    void SetMemoText(const std::string& text);
    void TextEdited();

    bool memoLoaded_ = false;
    bool settingText_ = false;
};

}  // namespace controls
