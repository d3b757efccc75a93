/*
 * Carries a dataset's notices to the links of its controls and keeps each link's view of the row
 * window. A source caches the dataset's state, shown as inactive while disabled, and passes events
 * on through NotifyLinks; a link turns them into hook calls, and the field link turns those into
 * callbacks. Requests go the other way: Edit climbs from link to source to dataset. Attaching and
 * detaching run through SetDataSource, so that the link's pointer and the source's list change
 * together.
 */
#include "data/datasource.h"

#include <algorithm>

#include "data/db_errors.h"

namespace data {

// ---- TDataSource -----------------------------------------------------------------------

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// The dataset goes first, while the links are still attached, so they hear that the source became
// inactive. The list is copied because each detaching link erases itself from links_.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    auto links = links_;
    for (TDataLink* link : links) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    // A dataset that is driven by this source, directly or through other datasets,
    // would feed its notices back to itself.
    int depth = 0;
    // The check runs before any pointer changes. The depth limit ends the walk when the masters
    // form a loop that does not include this source.
    for (TDataSet* ds = dataSet; ds && depth < 1000; ++depth) {
        TDataSource* master = ds->LinkedSource();
        if (master == this) DatabaseError("Circular datalinks are not allowed");
        ds = master ? master->DataSet() : nullptr;
    }
    if (dataSet_) dataSet_->RemoveDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool on) {
    enabled_ = on;
    UpdateState();
}

void TDataSource::Edit() {
    if (AutoEdit && state_ == dsBrowse && dataSet_) dataSet_->Edit();
}

// The pointer and the buffer count are set before UpdateState, because a link that becomes active
// fits its view to the dataset's window at once.
void TDataSource::AddDataLink(TDataLink* link) {
    links_.push_back(link);
    link->dataSource_ = this;
    if (dataSet_) dataSet_->UpdateBufferCount();
    link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
    // With the pointer cleared, UpdateState finds no source and takes the link through its
    // inactive transition. The dataset recounts last, when the link is out of the list.
    link->dataSource_ = nullptr;
    link->UpdateState();
    if (dataSet_) dataSet_->UpdateBufferCount();
}

void TDataSource::UpdateState() {
    TDataSetState state = (enabled_ && dataSet_) ? dataSet_->State() : dsInactive;
    if (state == state_) return;
    // Stored before the notice, since the links read the source's state while handling it.
    state_ = state;
    NotifyLinks(TDataEvent::UpdateState, 0);
}

void TDataSource::DataEvent(TDataEvent event, long info) {
    // Handled ahead of the inactive test below, as this is the event that brings an inactive
    // source back to life.
    if (event == TDataEvent::UpdateState) {
        UpdateState();
        return;
    }
    if (state_ != dsInactive) NotifyLinks(event, info);
}

void TDataSource::NotifyLinks(TDataEvent event, long info) {
    // Links without the control flag first, then the control links; each group from the
    // last attached to the first. A reaction may attach or detach links meanwhile.
    auto links = links_;
    auto* request = event == TDataEvent::FocusControl ? reinterpret_cast<TFocusRequest*>(info)
                                                      : nullptr;
    // Links attached during the round are not in the copy and miss this notice.
    for (bool controls : {false, true}) {
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            TDataLink* link = *it;
            if (link->IsControlLink() != controls) continue;
            if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
            // Once a link has taken the focus, the whole round ends, including the control group.
            if (request && request->handled) return;
            if (event == TDataEvent::UpdateState) link->UpdateState();
            else link->DataEvent(event, info);
        }
    }
}

bool TDataSource::SetProperty(const std::string& name, const PropValue& value) {
    // Only the kind of value is checked here; the dataset itself is bound later by
    // ResolveReference.
    if (SameText(name, "DataSet")) return std::holds_alternative<PropIdent>(value);
    if (SameText(name, "AutoEdit")) {
        if (auto b = std::get_if<bool>(&value)) { AutoEdit = *b; return true; }
        return false;
    }
    if (SameText(name, "Enabled")) {
        if (auto b = std::get_if<bool>(&value)) { SetEnabled(*b); return true; }
        return false;
    }
    return TComponent::SetProperty(name, value);
}

bool TDataSource::ResolveReference(const std::string& name, TComponent* target) {
    if (!SameText(name, "DataSet")) return TComponent::ResolveReference(name, target);
    auto* dataSet = dynamic_cast<TDataSet*>(target);
    if (!dataSet) return false;
    SetDataSet(dataSet);
    return true;
}

void TDataSource::Notification(TComponent* component, bool removing) {
    if (removing && component == dataSet_) SetDataSet(nullptr);
}

// ---- TDataLink -------------------------------------------------------------------------

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() { SetDataSource(nullptr); }

// Moving between two active sources passes through the detached state, so ActiveChanged runs
// twice: once for leaving, once for joining.
void TDataLink::SetDataSource(TDataSource* source) {
    if (source == dataSource_) return;
    if (dataSource_) dataSource_->RemoveDataLink(this);
    if (source) source->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool on) {
    if (readOnly_ == on) return;
    readOnly_ = on;
    UpdateState();
}

// Activity is settled before editing, so a field link has looked up its field by the time
// EditingChanged asks whether it can be modified. Hooks run only on a real change.
void TDataLink::UpdateState() {
    bool active = dataSource_ && dataSource_->State() != dsInactive;
    if (active != active_) {
        active_ = active;
        if (active_) RangeFit();
        else firstRecord_ = 0;
        ActiveChanged();
    }
    TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
    bool editing = active_ && (state == dsEdit || state == dsInsert) && !readOnly_;
    if (editing != editing_) {
        editing_ = editing;
        EditingChanged();
    }
}

// The count is at least 1. An active link fits its view before the dataset recounts and again
// afterwards, because the held rows and current index may have moved; an inactive one is fitted on
// activation.
void TDataLink::SetBufferCount(int count) {
    if (count < 1) count = 1;
    if (count == bufferCount_) return;
    bufferCount_ = count;
    if (active_) {
        RangeFit();
        if (TDataSet* dataSet = DataSet()) dataSet->UpdateBufferCount();
        RangeFit();
    } else if (TDataSet* dataSet = DataSet()) {
        dataSet->UpdateBufferCount();
    }
}

int TDataLink::ActiveRecord() const {
    TDataSet* dataSet = DataSet();
    return active_ && dataSet ? dataSet->CurrentIndex() - firstRecord_ : 0;
}

void TDataLink::SetActiveRecord(int line) {
    if (TDataSet* dataSet = DataSet()) {
        if (active_) dataSet->SetDrawRecord(line < 0 ? -1 : line + firstRecord_);
    }
}

int TDataLink::RecordCount() const {
    TDataSet* dataSet = DataSet();
    if (!active_ || !dataSet) return 0;
    // Lines that hold a row: with 5 lines, 8 held rows and firstRecord_ 4, the result is 4.
    return std::min(bufferCount_, std::max(0, dataSet->HeldCount() - firstRecord_));
}

bool TDataLink::Bof() const { return DataSet() ? DataSet()->Bof() : true; }
bool TDataLink::Eof() const { return DataSet() ? DataSet()->Eof() : true; }

// The return value is the link's editing flag after the request, so false means that the control
// must not accept input.
bool TDataLink::Edit() {
    if (!readOnly_ && dataSource_) dataSource_->Edit();
    return editing_;
}

void TDataLink::UpdateRecord() {
    // While the flag is set, DataEvent ignores field and record changes, so writing a value back
    // does not reload the control halfway. It is cleared on an exception too, or the link would
    // stay deaf to them.
    updating_ = true;
    try {
        UpdateData();
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
}

int TDataLink::MoveBy(int distance) {
    TDataSet* dataSet = DataSet();
    return dataSet ? dataSet->MoveBy(distance) : 0;
}

// Limits the first row so that the current row is visible and the lines are filled where possible.
// With 5 lines, 10 held rows and current index 7, it is held between 3 and 5 before the nudge.
void TDataLink::RangeFit() {
    TDataSet* dataSet = DataSet();
    if (!dataSet) return;
    int current = dataSet->CurrentIndex();
    int lowest = std::max(0, current - bufferCount_ + 1);
    int highest = std::max(0, std::min(dataSet->HeldCount() - bufferCount_, current));
    if (firstRecord_ < lowest) firstRecord_ = lowest;
    if (firstRecord_ > highest) firstRecord_ = highest;
    // Keep the current row in view while nudging the view one row down.
    if (firstRecord_ != 0 && current - firstRecord_ != bufferCount_ - 1 &&
        current > firstRecord_)
        ++firstRecord_;
}

// Shifts the view by distance, then by the least amount that brings the current row back into it,
// and returns only that second shift. With 5 lines, firstRecord_ 2, distance 0 and current index
// 7, the view moves to 3 and the result is 1.
int TDataLink::AdjustView(int distance) {
    TDataSet* dataSet = DataSet();
    firstRecord_ += distance;
    if (!dataSet) return 0;
    int current = dataSet->CurrentIndex();
    int amount = 0;
    if (current < firstRecord_) amount = current - firstRecord_;
    else if (current >= firstRecord_ + bufferCount_) amount = current - (firstRecord_ + bufferCount_ - 1);
    firstRecord_ += amount;
    return amount;
}

void TDataLink::DataEvent(TDataEvent event, long info) {
    if (event == TDataEvent::UpdateState) {
        UpdateState();
        return;
    }
    if (!active_) return;
    switch (event) {
    case TDataEvent::FieldChange:
        if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case TDataEvent::RecordChange:
        if (!updating_) RecordChanged(nullptr);
        break;
    case TDataEvent::DataSetChange:
        AdjustView(0);
        DataSetChanged();
        break;
    case TDataEvent::DataSetScroll:
        DataSetScrolled(AdjustView(static_cast<int>(info)));
        break;
    case TDataEvent::LayoutChange:
        AdjustView(0);
        LayoutChanged();
        break;
    case TDataEvent::UpdateRecord:
        UpdateRecord();
        break;
    case TDataEvent::CheckBrowseMode:
        CheckBrowseMode();
        break;
    case TDataEvent::FocusControl: {
        auto* request = reinterpret_cast<TFocusRequest*>(info);
        FocusControl(request->field, request->handled);
        break;
    }
    default:
        break;
    }
}

// ---- TFieldDataLink --------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const std::string& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && field_ && field_->CanModify();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

// Narrower than the base result: the mark also needs a bound field that can be modified.
bool TFieldDataLink::Edit() {
    if (CanModify()) TDataLink::Edit();
    return editingMark_;
}

void TFieldDataLink::UpdateField() {
    TField* field = nullptr;
    if (Active() && !fieldName_.empty()) {
        field = DataSet()->FindField(fieldName_);
        if (!field) {
            // Cleared before the error is raised, so no pointer to an earlier field is left
            // behind.
            field_ = nullptr;
            std::string text = Format("Field '%s' not found", fieldName_.c_str());
            if (!ControlName.empty()) text = ControlName + ": " + text;
            DatabaseError(text);
        }
    }
    if (field != field_) {
        field_ = field;
        // A pending change belonged to the previous field and is dropped. The editing mark is
        // brought up to date before the control reloads its data.
        modified_ = false;
        UpdateEditing();
        RecordChanged(nullptr);
    }
}

void TFieldDataLink::UpdateEditing() {
    bool mark = Editing() && CanModify();
    if (mark != editingMark_) {
        editingMark_ = mark;
        modified_ = false;
        if (OnEditingChange) OnEditingChange();
    }
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() { UpdateEditing(); }

// The lookup is repeated, but callbacks follow only if the name now leads to a different field
// object.
void TFieldDataLink::LayoutChanged() { UpdateField(); }

// A null field means the whole record. Reloading discards a pending change, which is how Reset
// undoes unsaved input.
void TFieldDataLink::RecordChanged(TField* field) {
    if (field && field != field_) return;
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

// Unmodified controls write nothing. If OnUpdateData throws, modified_ stays set and the next
// request tries again.
void TFieldDataLink::UpdateData() {
    if (modified_) {
        if (field_ && OnUpdateData) OnUpdateData();
        modified_ = false;
    }
}

void TFieldDataLink::FocusControl(TField* field, bool& handled) {
    if (!field || field != field_ || !OnFocusRequest) return;
    // The flag is only ever raised here, so a refusal leaves the request open for other links.
    if (OnFocusRequest()) handled = true;
}

}  // namespace data
