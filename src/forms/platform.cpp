/*
 * Ties the process to the desktop: event delivery, log-off, termination signals, the show command
 * and the icon. A SIGTERM or SIGHUP travels through a socket pair: the handler writes one byte,
 * and a notifier in the event loop reads it and calls Terminate outside signal context. The Qt
 * application object must exist before the handlers are installed, since the notifier depends on
 * its event dispatcher.
 */
#include "forms/platform.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QIcon>
#include <QPixmap>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cstdlib>
#include <string>

#include "forms/forms.h"
#include "forms/locale_settings.h"
#include "forms/stream/resources.h"

namespace forms {

int StartupShowCommand() {
    const char* v = std::getenv("QUORVER_SHOW_COMMAND");
    if (!v || !*v) return 10;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    // Trailing characters, as in "3x", and numbers outside 0 to 65535 count as unset; a number too
    // large for long is clamped by strtol and fails the range test too.
    if (*end != '\0' || n < 0 || n > 0xFFFF) return 10;
    return static_cast<int>(n);
}

PlatformApplication::PlatformApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // By default Qt would end its loop once the last visible window is closed.
    setQuitOnLastWindowClosed(false);
    // Logging off: the main window always agrees to close; the loop then ends.
    connect(this, &QGuiApplication::commitDataRequest, this, [](QSessionManager&) {
        if (Application) Application->Terminate();
    });
}

bool PlatformApplication::notify(QObject* receiver, QEvent* event) {
    // The desktop's announcement of new regional settings: the formats are read again.
    if (event->type() == QEvent::LocaleChange &&
        (receiver == this || (Application && Application->MainForm() &&
                              receiver == Application->MainForm()->WidgetIfMade())))
        LoadFormatSettings();
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (Application) Application->HandleException(std::current_exception());
    }
    return false;
}

namespace {
int g_signalPipe[2] = {-1, -1};
QSocketNotifier* g_notifier = nullptr;

void OnTerminateSignal(int) {
    char b = 1;
    // Only async-signal-safe calls are allowed here, and write is one. The result can be ignored:
    // if the buffer is full, bytes that wake the notifier are already waiting.
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &b, 1);
}
}  // namespace

void InstallTerminationHandlers() {
    // The notifier doubles as the mark that the handlers are installed, so a second call does
    // nothing.
    if (g_notifier) return;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    // The writing end must not block, or a full buffer would hang the program inside the signal
    // handler.
    fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    g_notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier, &QSocketNotifier::activated, [] {
        char buf[16];
        // One read takes up to 16 waiting bytes, so signals that arrive close together can lead to
        // a single Terminate.
        [[maybe_unused]] ssize_t n = read(g_signalPipe[0], buf, sizeof buf);
        if (Application) Application->Terminate();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnTerminateSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

void RemoveTerminationHandlers() {
    if (!g_notifier) return;
    // The default actions come back before the sockets are closed, so that no handler writes to a
    // closed descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    delete g_notifier;
    g_notifier = nullptr;
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
}

void LoadApplicationIcon() {
    ResourceBlock block;
    if (!qApp || !FindResource("MAINICON", block)) return;
    QPixmap pixmap;
    if (pixmap.loadFromData(block.data, static_cast<uint>(block.size), "XPM"))
        QApplication::setWindowIcon(QIcon(pixmap));
}

}  // namespace forms
