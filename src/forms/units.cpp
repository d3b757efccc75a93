/*
 * Starts and stops the program's units from two tables, the fixed platform one and the one the
 * program fills. InitializeUnits logs and runs each entry and remembers it; FinalizeUnits works
 * that memory off from the back. The ComObj and DBTables entries hang start-up hooks on the
 * Application that the Forms entry creates, so they must stay behind it in the table.
 */
#include "forms/units.h"

#include "data/dbtables.h"
#include "forms/copydata.h"
#include "forms/forms.h"
#include "forms/locale_settings.h"

namespace forms {
namespace {

std::vector<UnitEntry>& ProgramUnits() {
    static std::vector<UnitEntry> units;
    return units;
}

// These point into the two tables. Program units must therefore be registered before
// InitializeUnits runs, as a later push_back could move the entries.
std::vector<const UnitEntry*>& Initialized() {
    static std::vector<const UnitEntry*> done;
    return done;
}

void Log(const std::string& line) { UnitLog().push_back(line); }

// Linux has no COM: the two start-up hooks only record that they ran, and each unit's
// finalisation "releases" only what its own hook took.
bool g_comHookRan = false;
bool g_dbHookRan = false;

}  // namespace

std::vector<std::string>& UnitLog() {
    static std::vector<std::string> log;
    return log;
}

const std::vector<UnitEntry>& PlatformUnits() {
    static const std::vector<UnitEntry> units = {
        {"System", nullptr, nullptr},
        {"SysUtils", [] { LoadFormatSettings(); }, nullptr},
        {"Classes", nullptr, nullptr},
        {"Graphics", nullptr, nullptr},
        {"Controls", nullptr,
         [] {
             // Frees the application object (and with it the application window).
             delete Application;
             // Cleared because Forms creates an object only when the pointer is null, so a later
             // initialisation gets a new one.
             Application = nullptr;
         }},
        {"Forms",
         [] {
             // An Application that already exists is kept.
             if (!Application) Application = new TApplication;
         },
         [] {
             // The shutdown step once more: nothing is left to free after a normal end.
             if (Application) Application->DoneApplication();
         }},
        {"CopyData", [] { StartCopyDataListener(); }, [] { StopCopyDataListener(); }},
        {"ComObj",
         [] {
             // Reset first, so a flag left from an earlier run cannot lead to a release without a
             // hook.
             g_comHookRan = false;
             if (Application)
                 Application->AddStartupHook([] {
                     g_comHookRan = true;
                     Log("hook ComObj");
                 });
         },
         [] {
             if (g_comHookRan) Log("release ComObj");
             g_comHookRan = false;
         }},
        {"DBTables",
         [] {
             g_dbHookRan = false;
             if (Application)
                 Application->AddStartupHook([] {
                     g_dbHookRan = true;
                     Log("hook DBTables");
                 });
         },
         [] {
             // Sessions are finalised whether or not the hook ran; the flag governs only the log
             // line.
             data::FinalizeSessions();
             if (g_dbHookRan) Log("release DBTables");
             g_dbHookRan = false;
         }},
    };
    return units;
}

void RegisterProgramUnit(UnitEntry unit) { ProgramUnits().push_back(std::move(unit)); }

void InitializeUnits() {
    auto run = [](const UnitEntry& u) {
        Log("init " + u.name);
        if (u.initialize) u.initialize();
        // Recorded after the initialiser returns, so a unit whose initialiser throws is not
        // finalised, although its init line is already in the log.
        Initialized().push_back(&u);
    };
    for (const auto& u : PlatformUnits()) run(u);
    for (const auto& u : ProgramUnits()) run(u);
}

void FinalizeUnits() {
    auto& done = Initialized();
    while (!done.empty()) {
        const UnitEntry* u = done.back();
        // Removed before its finaliser runs. If that throws, a second call goes on with the
        // remaining units instead of repeating this one.
        done.pop_back();
        Log("finalize " + u->name);
        if (u->finalize) u->finalize();
    }
}

}  // namespace forms
