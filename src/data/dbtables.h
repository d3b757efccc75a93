// The engine-backed table and its session and database connection.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "engine/engine.h"

namespace data {

// Questions to the user and the busy pointer. The forms layer implements these; tests
// answer them directly. The data layer never shows anything itself.
class TUserInterface {
public:
    virtual ~TUserInterface() = default;
    // The login dialog: userName comes in with the alias's value. false = Cancel.
    virtual bool Login(const std::string& databaseName, std::string& userName,
                       std::string& password) = 0;
    // The table-password dialog; it adds passwords to the session itself. false = Cancel.
    virtual bool TablePassword(class TSession& session) = 0;
    enum class Pointer { Default, HourGlass, SqlWait };
    virtual Pointer CurrentPointer() const = 0;
    virtual void SetPointer(Pointer pointer) = 0;

    // The pointer timer: a repeating timer of the GUI thread that calls tick every intervalMs
    // until stopped. false when there is none; the SQL-wait pointer then ends with each call.
    virtual bool StartPointerTimer(int intervalMs, std::function<void()> tick);
    virtual void StopPointerTimer() {}
    // The clock that the pointer timer is measured against, in milliseconds.
    virtual std::int64_t ClockMs() const;
};
void SetUserInterface(TUserInterface* ui);  // nullptr: no dialog can be shown (Cancel)
TUserInterface* UserInterface();

// How long the SQL-wait pointer outlasts the last call to a database server, and how often
// the pointer timer looks.
inline constexpr int SqlWaitMs = 50;
// A cursor whose every call to the engine is a call to a database server: the SQL-wait
// pointer shows (when the pointer is the default one and the session asks for it) until the
// pointer timer finds more than SqlWaitMs gone by since the last such call began, or until
// an engine error is raised.
std::unique_ptr<engine::Cursor> MarkServerCalls(std::unique_ptr<engine::Cursor> cursor);

class TDatabase;

class TSession : public TComponent {
public:
    explicit TSession(TComponent* owner);
    ~TSession() override;  // frees its temporary databases, stops the engine
    const char* ClassName() const override { return "TSession"; }

    bool Active() const { return active_; }
    void Open();  // starts the engine (hourglass pointer)
    bool KeepConnections = true;
    bool SQLHourGlass = true;

    // Finds or makes (and connects) the database of that name.
    TDatabase* OpenDatabase(const std::string& name);
    TDatabase* FindDatabase(const std::string& name) const;
    void CloseDatabase(TDatabase* database);  // lowers its count; frees a temporary one at 0
                                              // unless connections are kept

    void AddPassword(const std::string& password);
    void RemovePassword(const std::string& password);
    void RemoveAllPasswords();

private:
    bool active_ = false;
    std::vector<std::unique_ptr<TDatabase>> databases_;
};

// The default session "Default", made at start and freed when the data layer finalises.
TSession& Session();
void FinalizeSessions();
// Whether the default session exists and its engine session has started.
bool SessionStarted();

class TDatabase : public TComponent {
public:
    TDatabase(TSession* session, const std::string& name);
    ~TDatabase() override;
    const char* ClassName() const override { return "TDatabase"; }

    std::string DatabaseName;
    bool KeepConnection = true;
    bool LoginPrompt = true;
    bool Temporary = true;
    engine::Params Params;

    bool Connected() const { return handle_ != nullptr; }
    void Open();   // describe the alias, the login, open the connection
    void Close();
    int RefCount() const { return refCount_; }
    void AddRef() { ++refCount_; }
    void Release() { --refCount_; }
    engine::Database* Handle() const { return handle_.get(); }

private:
    TSession* session_;
    std::unique_ptr<engine::Database> handle_;
    int refCount_ = 0;
};

enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };
enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };

class TTable : public TDataSet {
public:
    explicit TTable(TComponent* owner);
    ~TTable() override;  // closes at once: a row in edit or insert state is dropped
    const char* ClassName() const override { return "TTable"; }

    std::string DatabaseName;
    std::string TableName;
    std::string Filter;
    bool Filtered = false;
    std::string SessionName;
    TTableType TableType = ttDefault;
    bool ReadOnly = false;
    bool Exclusive = false;
    bool DefaultIndex = true;
    TUpdateMode UpdateMode = upWhereAll;

    bool SetProperty(const std::string& name, const PropValue& value) override;
    void Loaded() override;  // opens when Active was stored

protected:
    void OpenCursor() override;
    void CloseCursor() override;
    bool IsFiltered() const override { return Filtered; }

private:
    std::string DriverType() const;  // the engine's driver type for TableType and the name
    bool streamedActive_ = false;
    TDatabase* database_ = nullptr;
    std::unique_ptr<engine::Cursor> ownedCursor_;
};

}  // namespace data
