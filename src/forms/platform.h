// What the platform layer gives the application object on Linux in place of the desktop
// services it was made for (docs/platform.md).
#pragma once

#include <QApplication>

namespace forms {

// The start-up show command: QUORVER_SHOW_COMMAND when set to a number, else 10 (default).
int StartupShowCommand();

// The Qt application object of the program: no exception of ours ever reaches Qt; one that
// escapes an event goes to the application's error box and the loop goes on.
class PlatformApplication : public QApplication {
public:
    PlatformApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// SIGTERM and the session manager's log-off take the terminate path of the application.
void InstallTerminationHandlers();
void RemoveTerminationHandlers();

// The program's icon "MAINICON" from its resources, as the application's window icon.
void LoadApplicationIcon();

}  // namespace forms
