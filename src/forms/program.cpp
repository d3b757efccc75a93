#include "forms/program.h"

#include "forms/errors.h"
#include "forms/forms.h"
#include "forms/platform.h"
#include "forms/units.h"

namespace forms {

int RunProgram(int& argc, char** argv, void (*mainBlock)()) {
    PlatformApplication qtApp(argc, argv);
    int exitCode = 0;
    // Before anything else, so that a SIGTERM during start-up is kept for the loop.
    InstallTerminationHandlers();
    try {
        InitializeUnits();
        mainBlock();
    } catch (...) {
        ShowFailedStartReport(std::current_exception());
        exitCode = 1;
    }
    // The halt: the shutdown step that Run registered runs first.
    if (Application && Application->ShutdownRegistered()) {
        try {
            Application->DoneApplication();
        } catch (...) {
            ShowFailedStartReport(std::current_exception());
            exitCode = 1;
        }
    }
    RemoveTerminationHandlers();
    try {
        FinalizeUnits();
    } catch (const data::Exception& e) {
        ShowLastResortReport(e.RaiseAddress());
        exitCode = 217;
    } catch (...) {
        ShowLastResortReport(nullptr);
        exitCode = 217;
    }
    return exitCode;
}

}  // namespace forms
