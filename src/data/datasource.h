// TDataSource and the data links: the hub between a dataset and its bound controls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/classes.h"
#include "data/dataset.h"

namespace data {

class TDataLink;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;
    const char* ClassName() const override { return "TDataSource"; }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);  // "Circular datalinks are not allowed"
    bool AutoEdit = true;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    TDataSetState State() const { return state_; }
    void Edit();  // the table's edit when AutoEdit is on and the state is browse

    const std::vector<TDataLink*>& DataLinks() const { return links_; }

    // Called by the dataset: delivery of one notice to the links.
    void DataEvent(TDataEvent event, long info);

    bool SetProperty(const std::string& name, const PropValue& value) override;
    bool ResolveReference(const std::string& name, TComponent* target) override;
    void Notification(TComponent* component, bool removing) override;

private:
    friend class TDataLink;
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);
    void NotifyLinks(TDataEvent event, long info);
    void UpdateState();

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState state_ = dsInactive;
    std::vector<TDataLink*> links_;
};

class TDataLink {
public:
    TDataLink();
    virtual ~TDataLink();  // detaches

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    bool Active() const { return active_; }
    bool Editing() const { return editing_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    bool IsControlLink() const { return controlLink_; }
    void SetControlLink(bool on) { controlLink_ = on; }

    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int count);
    int FirstRecord() const { return firstRecord_; }
    // The link's current line: the table's current-row index minus first row. Setting it
    // points the dataset's field reads at that line (for drawing); see TDataSet::SetDrawRecord.
    int ActiveRecord() const;
    void SetActiveRecord(int line);
    int RecordCount() const;  // rows this link shows
    bool Bof() const;
    bool Eof() const;

    bool Edit();            // the edit request; returns the editing flag afterwards
    void UpdateRecord();    // write back
    int MoveBy(int distance);

protected:
    // Reactions, in the order of the notices that run them.
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* /*field*/, bool& /*handled*/) {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* /*field*/) {}
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    friend class TDataSet;  // moves first rows when the row window changes size
    void DataEvent(TDataEvent event, long info);
    void UpdateState();
    void RangeFit();
    int AdjustView(int distance);

    TDataSource* dataSource_ = nullptr;
    int bufferCount_ = 1;
    int firstRecord_ = 0;
    bool active_ = false;
    bool editing_ = false;
    bool readOnly_ = false;
    bool updating_ = false;  // writing back
    bool controlLink_ = true;
};

// The link of an edit box or memo: one field by name.
class TFieldDataLink : public TDataLink {
public:
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);  // binds again
    TField* Field() const { return field_; }
    bool CanModify() const;  // not read-only, a field bound, the field can be modified
    bool Modified() const { return modified_; }
    void Modified(bool on) { modified_ = on; }
    void Reset();             // shows the field's value again (RecordChanged)
    bool Edit();

    // Name of the control, for "%s: %s" binding failures.
    std::string ControlName;
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;
    // Asked on a focus request for this link's field: true when the control took the focus.
    std::function<bool()> OnFocusRequest;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* field, bool& handled) override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void UpdateEditing();
    std::string fieldName_;
    TField* field_ = nullptr;
    bool modified_ = false;
    bool editingMark_ = false;
};

}  // namespace data
