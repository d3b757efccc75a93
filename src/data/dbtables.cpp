/*
 * Connects datasets to the engine through a chain of session, database and table. A table opening
 * its cursor asks the default session for a database by name; the session starts the engine, finds
 * or creates the connection and counts its users, and closing the table gives that use back. Calls
 * that a server answers run inside a scope object that shows the SQL-wait pointer, and cursors on
 * server tables are wrapped so that their row operations do the same. The pointer's state is
 * global, shared by those calls, the timer tick and the switch of user interface. Teardown runs
 * from cursor to database to engine.
 */
#include "data/dbtables.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "data/db_errors.h"
#include "data/filter.h"

namespace data {

namespace {

TUserInterface* g_userInterface = nullptr;
// The default session. The engine is made first, so that it is destroyed after a session
// still alive at exit (whose destructor stops the engine).
std::unique_ptr<TSession>& SessionSlot() {
    engine::Engine::instance();
    static std::unique_ptr<TSession> slot;
    return slot;
}

// Overwrites a secret before its memory is given back.
void Wipe(std::string& secret) {
    // Writing through a volatile pointer keeps the compiler from dropping the stores as dead,
    // which it could do because the string is cleared right after.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) p[i] = '\0';
    secret.clear();
}

// The SQL-wait pointer: shown at the start of every call to a database server, put back by
// the pointer timer once the last such call began more than SqlWaitMs ago.
struct SqlWaitState {
    TUserInterface* timerUi = nullptr;  // the interface whose pointer timer runs
    std::int64_t lastStart = 0;         // when the last server call began (its clock)
};
SqlWaitState g_sqlWait;

void StopSqlWaitTimer() {
    // The exchange empties timerUi before the interface is called, so a second stop does nothing.
    if (TUserInterface* ui = std::exchange(g_sqlWait.timerUi, nullptr)) ui->StopPointerTimer();
}

void SqlWaitTick() {
    TUserInterface* ui = g_sqlWait.timerUi;
    if (!ui) return;
    if (ui->CurrentPointer() != TUserInterface::Pointer::SqlWait) {
        StopSqlWaitTimer();  // an engine error, or someone else, has put it back
        return;
    }
    // Each server call moves lastStart forward, so a run of short calls keeps the pointer up
    // without flicker. A tick exactly SqlWaitMs after the last start still waits for the next one.
    if (ui->ClockMs() - g_sqlWait.lastStart > SqlWaitMs) {
        ui->SetPointer(TUserInterface::Pointer::Default);
        StopSqlWaitTimer();
    }
}

// The span of one call that a database server answers. Without a pointer timer the
// pointer goes back when the call returns.
class ServerCall {
public:
    // Passing false makes the object do nothing, which lets callers declare it without a branch of
    // their own. SQLHourGlass is consulted when a default session exists; before that the pointer
    // is shown.
    explicit ServerCall(bool server = true) {
        TUserInterface* ui = UserInterface();
        if (!server || !ui || (SessionSlot() && !SessionSlot()->SQLHourGlass)) return;
        g_sqlWait.lastStart = ui->ClockMs();
        // The wait pointer replaces just the default one. If another pointer is showing, such as
        // the hourglass, the call leaves it alone and takes no duty to restore it.
        if (ui->CurrentPointer() == TUserInterface::Pointer::Default)
            ui->SetPointer(TUserInterface::Pointer::SqlWait);
        if (ui->CurrentPointer() != TUserInterface::Pointer::SqlWait) return;
        // The timer already runs for this interface, and the new lastStart is enough to prolong
        // the wait.
        if (g_sqlWait.timerUi == ui) return;
        StopSqlWaitTimer();
        if (ui->StartPointerTimer(SqlWaitMs, SqlWaitTick)) g_sqlWait.timerUi = ui;
        else ui_ = ui;
    }
    ~ServerCall() {
        // The interface may have been replaced or the pointer changed during the call, for
        // instance by Check, so both are tested before anything is put back.
        if (ui_ && UserInterface() == ui_ &&
            ui_->CurrentPointer() == TUserInterface::Pointer::SqlWait)
            ui_->SetPointer(TUserInterface::Pointer::Default);
    }
    ServerCall(const ServerCall&) = delete;
    ServerCall& operator=(const ServerCall&) = delete;

private:
    TUserInterface* ui_ = nullptr;  // set when the pointer goes back at the call's end
};

// Forwards every call, each one marked as a call to the server. The properties and the
// column descriptions are held by the cursor itself and ask the server nothing.
class ServerCallCursor : public engine::Cursor {
public:
    explicit ServerCallCursor(std::unique_ptr<engine::Cursor> inner) : inner_(std::move(inner)) {}

    engine::CursorProps props() const override { return inner_->props(); }
    const std::vector<engine::ColumnDesc>& columns() const override { return inner_->columns(); }
    engine::Status addFilter(const engine::FilterExpr& f) override {
        ServerCall call;
        return inner_->addFilter(f);
    }
    engine::Status setToBegin() override {
        ServerCall call;
        return inner_->setToBegin();
    }
    engine::Status setToEnd() override {
        ServerCall call;
        return inner_->setToEnd();
    }
    engine::Status setToBookmark(const std::string& bookmark) override {
        ServerCall call;
        return inner_->setToBookmark(bookmark);
    }
    engine::Status setBetween() override {
        ServerCall call;
        return inner_->setBetween();
    }
    engine::Status setToSeqNo(std::int64_t seqNo) override {
        ServerCall call;
        return inner_->setToSeqNo(seqNo);
    }
    engine::Status getRecord(engine::Row& row) override {
        ServerCall call;
        return inner_->getRecord(row);
    }
    engine::Status getNext(engine::Row& row) override {
        ServerCall call;
        return inner_->getNext(row);
    }
    engine::Status getPrior(engine::Row& row) override {
        ServerCall call;
        return inner_->getPrior(row);
    }
    engine::Status getRecordLocked(engine::Row& row) override {
        ServerCall call;
        return inner_->getRecordLocked(row);
    }
    engine::Status releaseLock() override {
        ServerCall call;
        return inner_->releaseLock();
    }
    engine::Status modifyRecord(const engine::Row& original, const engine::Row& updated,
                                const std::vector<bool>& changed) override {
        ServerCall call;
        return inner_->modifyRecord(original, updated, changed);
    }
    engine::Status insertRecord(engine::Row& row) override {
        ServerCall call;
        return inner_->insertRecord(row);
    }
    engine::Status deleteRecord() override {
        ServerCall call;
        return inner_->deleteRecord();
    }
    engine::Status initRecord(engine::Row& row) override {
        ServerCall call;
        return inner_->initRecord(row);
    }
    engine::Status recordCount(std::int64_t& count) override {
        ServerCall call;
        return inner_->recordCount(count);
    }
    engine::Status recordCountSecond(std::int64_t& count) override {
        ServerCall call;
        return inner_->recordCountSecond(count);
    }
    engine::Status forceReread() override {
        ServerCall call;
        return inner_->forceReread();
    }

private:
    std::unique_ptr<engine::Cursor> inner_;
};

bool EndsWithNoCase(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && SameText(text.substr(text.size() - tail.size()), tail);
}

// Replaces the value of the first matching name in place, or appends a new pair, so repeated opens
// do not pile up duplicates.
void SetParam(engine::Params& params, const std::string& name, const std::string& value) {
    for (auto& [key, v] : params)
        if (SameText(key, name)) { v = value; return; }
    params.emplace_back(name, value);
}

// Accepts a real bool or the identifiers True and False. Anything else gives no value, which lets
// the caller pass the property on.
std::optional<bool> AsBool(const PropValue& value) {
    if (auto b = std::get_if<bool>(&value)) return *b;
    if (auto id = std::get_if<PropIdent>(&value)) {
        if (SameText(id->name, "True")) return true;
        if (SameText(id->name, "False")) return false;
    }
    return std::nullopt;
}

}  // namespace

void SetUserInterface(TUserInterface* ui) {
    // The interface that goes away takes its SQL-wait pointer and its timer with it.
    if (TUserInterface* old = g_sqlWait.timerUi; old && old != ui) {
        // Stopping clears g_sqlWait.timerUi, so the pointer is restored through the local copy,
        // before the new interface takes over.
        StopSqlWaitTimer();
        if (old->CurrentPointer() == TUserInterface::Pointer::SqlWait)
            old->SetPointer(TUserInterface::Pointer::Default);
    }
    g_userInterface = ui;
}
TUserInterface* UserInterface() { return g_userInterface; }

// The default has no timer. False tells ServerCall to put the pointer back itself when the call
// returns.
bool TUserInterface::StartPointerTimer(int, std::function<void()>) { return false; }

std::int64_t TUserInterface::ClockMs() const {
    using namespace std::chrono;
    // A steady clock, because the values are subtracted from each other and must not jump when the
    // system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<engine::Cursor> MarkServerCalls(std::unique_ptr<engine::Cursor> cursor) {
    // A null cursor stays null instead of becoming a wrapper that would dereference it on first
    // use.
    if (!cursor) return cursor;
    return std::make_unique<ServerCallCursor>(std::move(cursor));
}

// ---- the default session ---------------------------------------------------------------

TSession& Session() {
    if (!SessionSlot()) {
        SessionSlot() = std::make_unique<TSession>(nullptr);
        SessionSlot()->SetName("Default");
    }
    return *SessionSlot();
}

// Resetting empties the slot before the session's destructor runs, so SessionStarted reports false
// during teardown. A later call to Session makes a new one.
void FinalizeSessions() { SessionSlot().reset(); }

// Asks without creating the session, unlike Session(), so error reporting can use it at any time.
bool SessionStarted() { return SessionSlot() && SessionSlot()->Active(); }

TSession::TSession(TComponent* owner) : TComponent(owner) {}

TSession::~TSession() {
    // Must come before the engine stops, since the databases hold engine handles that are released
    // here.
    databases_.clear();  // closes their connections
    if (active_) engine::Engine::instance().stop();
}

void TSession::Open() {
    if (active_) return;
    TUserInterface* ui = UserInterface();
    // The hourglass is shown, and later removed, just when the default pointer was up, so a
    // pointer set by someone else survives.
    bool hourGlass = ui && ui->CurrentPointer() == TUserInterface::Pointer::Default;
    if (hourGlass) ui->SetPointer(TUserInterface::Pointer::HourGlass);
    engine::Status s = engine::Engine::instance().start();
    if (hourGlass) ui->SetPointer(TUserInterface::Pointer::Default);
    // An engine that was already started counts as success. On a real failure active_ is still
    // false, so for the default session Check composes the initialization message instead of
    // reading the error stack.
    if (s != engine::kOk && s != engine::kAlreadyStarted) Check(s);
    active_ = true;
}

TDatabase* TSession::FindDatabase(const std::string& name) const {
    for (const auto& db : databases_)
        if (SameText(db->DatabaseName, name)) return db.get();
    return nullptr;
}

// Returns the database with one more use counted; each successful call needs a matching
// CloseDatabase. The count rises after the connection is open, so a failed open leaves no use
// behind.
TDatabase* TSession::OpenDatabase(const std::string& name) {
    Open();
    TDatabase* db = FindDatabase(name);
    if (!db) {
        databases_.push_back(std::make_unique<TDatabase>(this, name));
        db = databases_.back().get();
        // Copied when the database is created; later changes to KeepConnections do not reach it
        // from here.
        db->KeepConnection = KeepConnections;
        try {
            db->Open();
        } catch (...) {
            // Removes the entry just added, so a failed connection is not found by the next call,
            // which starts afresh with a new TDatabase.
            databases_.pop_back();
            throw;
        }
    } else if (!db->Connected()) {
        db->Open();
    }
    db->AddRef();
    return db;
}

// Gives back one use. With two tables on a database, the first close takes the count from 2 to 1
// and returns; the second reaches 0 and closes the connection, unless KeepConnection holds it
// open. A temporary database is destroyed here, so the caller's pointer is invalid afterwards.
void TSession::CloseDatabase(TDatabase* database) {
    if (!database) return;
    if (database->RefCount() > 0) database->Release();
    if (database->RefCount() > 0 || database->KeepConnection) return;
    if (database->Temporary) {
        databases_.erase(std::remove_if(databases_.begin(), databases_.end(),
                                        [&](const auto& db) { return db.get() == database; }),
                         databases_.end());
    } else {
        database->Close();
    }
}

void TSession::AddPassword(const std::string& password) {
    Open();
    Check(engine::Engine::instance().addPassword(password));
}

void TSession::RemovePassword(const std::string& password) {
    Open();
    Check(engine::Engine::instance().removePassword(password));
}

void TSession::RemoveAllPasswords() {
    Open();
    Check(engine::Engine::instance().removeAllPasswords());
}

// ---- TDatabase -------------------------------------------------------------------------

TDatabase::TDatabase(TSession* session, const std::string& name)
    : TComponent(nullptr), DatabaseName(name), session_(session) {}

TDatabase::~TDatabase() { Close(); }

// Connects by alias, asking for a login when the alias has a USER NAME parameter and LoginPrompt
// is on. Does nothing when already connected, and on failure throws with handle_ empty.
void TDatabase::Open() {
    if (Connected()) return;
    if (session_) session_->Open();
    engine::Engine& engine = engine::Engine::instance();

    engine::AliasInfo alias;
    bool server = false;
    std::string password;
    std::optional<std::string> overrideUser;
    if (engine.describeAlias(DatabaseName, alias) == engine::kOk) {
        // Any alias type other than STANDARD is treated as a server, which turns on the wait
        // pointer for the open call.
        server = !SameText(alias.type, "STANDARD");
        const std::string* aliasUser = engine::findParam(alias.params, "USER NAME");
        if (aliasUser && LoginPrompt) {
            std::string userName = *aliasUser;
            SetParam(Params, "USER NAME", userName);
            TUserInterface* ui = UserInterface();
            // With no interface to ask, a login that is required fails just like one the user
            // cancels.
            if (!ui || !ui->Login(DatabaseName, userName, password)) {
                Wipe(password);
                DatabaseError(Format("Cannot connect to database '%s'", DatabaseName.c_str()));
            }
            SetParam(Params, "USER NAME", userName);
            // The override is passed when the name was changed in the login. If the alias says
            // "anna" and the user enters "ben", the engine gets "ben"; if "anna" is kept, it gets
            // none.
            if (userName != *aliasUser) overrideUser = userName;
        }
    }
    // An unknown alias fails here with the engine's own error.
    engine::Status s;
    {
        ServerCall call(server);
        s = engine.openDatabase(DatabaseName, engine::OpenMode::ReadWrite,
                                engine::ShareMode::Shared, password, overrideUser, handle_);
    }
    // Wiped before the status is examined, because Check may throw and skip whatever follows.
    Wipe(password);
    if (s != engine::kOk) {
        handle_.reset();
        Check(s);
    }
}

void TDatabase::Close() { handle_.reset(); }

// ---- TTable ----------------------------------------------------------------------------

TTable::TTable(TComponent* owner) : TDataSet(owner) {}

TTable::~TTable() {
    // Set before Close, so that the mark is already in place while closing runs. The exceptions
    // are caught because one leaving a destructor would end the program.
    SetDestroyingMark();
    try {
        Close();
    } catch (...) {
        // Closing drops what is pending; a failure here has no one left to tell.
    }
}

bool TTable::SetProperty(const std::string& name, const PropValue& value) {
    auto text = std::get_if<std::string>(&value);
    if (SameText(name, "DatabaseName") && text) { DatabaseName = *text; return true; }
    if (SameText(name, "TableName") && text) { TableName = *text; return true; }
    if (SameText(name, "Filter") && text) { Filter = *text; return true; }
    if (SameText(name, "SessionName") && text) { SessionName = *text; return true; }
    std::optional<bool> flag = AsBool(value);
    if (SameText(name, "Active") && flag) {
        // While loading, the value is just noted, since DatabaseName, TableName and others may
        // come later in the stream. Loaded then does the opening.
        if (IsLoading()) streamedActive_ = *flag;
        else SetActive(*flag);
        return true;
    }
    if (SameText(name, "Filtered") && flag) { Filtered = *flag; return true; }
    if (SameText(name, "ReadOnly") && flag) { ReadOnly = *flag; return true; }
    if (SameText(name, "Exclusive") && flag) { Exclusive = *flag; return true; }
    if (SameText(name, "DefaultIndex") && flag) { DefaultIndex = *flag; return true; }
    return TDataSet::SetProperty(name, value);
}

void TTable::Loaded() {
    TDataSet::Loaded();
    if (streamedActive_) {
        // Cleared before Open, so an open that throws is not tried again by a later Loaded.
        streamedActive_ = false;
        Open();
    }
}

// Chooses the driver name for openTable: empty for a server, else by TableType, and for ttDefault
// by the name's ending. "ORDERS.dbf" gives DBF, while a name with no known ending gives NATIVE.
std::string TTable::DriverType() const {
    if (database_ && database_->Handle() && database_->Handle()->isServer()) return "";
    switch (TableType) {
    case ttParadox: return "NATIVE";
    case ttDBase:
    case ttFoxPro: return "DBF";
    case ttASCII: return "ASCII";
    case ttDefault: break;
    }
    if (EndsWithNoCase(TableName, ".DBF")) return "DBF";
    if (EndsWithNoCase(TableName, ".TXT")) return "ASCII";
    return "NATIVE";
}

// Builds everything a open table needs, in dependent steps: the connection, the cursor, the right
// to modify, the fields and the filter. Failures leave as exceptions.
void TTable::OpenCursor() {
    // Step 1: the connection (a temporary database, kept by the session).
    database_ = Session().OpenDatabase(DatabaseName);
    engine::Database* db = database_->Handle();
    bool server = db->isServer();

    // Step 2: the table, again read-only or after a table password when the engine asks.
    engine::OpenMode mode = ReadOnly ? engine::OpenMode::ReadOnly : engine::OpenMode::ReadWrite;
    engine::ShareMode share = Exclusive ? engine::ShareMode::Exclusive : engine::ShareMode::Shared;
    // Repeats until the table opens or an error is final. The read-only retry can happen once, as
    // mode is then no longer ReadWrite; the password retry lasts as long as TablePassword returns
    // true.
    for (;;) {
        engine::Status s;
        {
            ServerCall call(server);
            s = db->openTable(TableName, DriverType(), 0, mode, share, ownedCursor_);
        }
        if (s == engine::kTableReadOnly && mode == engine::OpenMode::ReadWrite) {
            mode = engine::OpenMode::ReadOnly;
            continue;
        }
        if (s == engine::kInsufficientRights) {
            TUserInterface* ui = UserInterface();
            if (ui && ui->TablePassword(Session())) continue;
        }
        if (s != engine::kOk) {
            ownedCursor_.reset();
            Check(s);
        }
        break;
    }
    if (!ownedCursor_) throw ENoResultSet("Error creating cursor handle");
    // Wrapped before cursor_ is taken, so that calls through cursor_ also pass through the
    // wrapper.
    if (server) ownedCursor_ = MarkServerCalls(std::move(ownedCursor_));
    cursor_ = ownedCursor_.get();

    // Step 3: whether the table may be changed.
    engine::CursorProps props = cursor_->props();
    canModify_ = props.openMode == engine::OpenMode::ReadWrite && !props.temporary && !ReadOnly;

    // Steps 4 to 6: fields, cursor before the first row, the filter (never switched on).
    CreateFields();
    Check(cursor_->setToBegin());
    // Compiled after CreateFields because the compiler is handed this table, whose fields exist by
    // now.
    if (!Filter.empty()) Check(cursor_->addFilter(CompileFilter(Filter, *this)));
}

void TTable::CloseCursor() {
    // The cursor goes first, because giving back the database may close or destroy the connection
    // it was opened on.
    ownedCursor_.reset();
    cursor_ = nullptr;
    if (database_) {
        TDatabase* db = database_;
        database_ = nullptr;
        // If the session is gone, its databases went with it and db may dangle, so it is not
        // touched.
        if (SessionSlot()) SessionSlot()->CloseDatabase(db);
    }
}

}  // namespace data
