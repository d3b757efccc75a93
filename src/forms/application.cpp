/*
 * Drives the program from startup to teardown around one main window. Initialize runs the startup
 * hooks, CreateFormWith turns the first form made without an exception into the main one, and Run
 * shows it and enters the Qt event loop. Run and Terminate share terminated_, so a Terminate that
 * comes before Run keeps the loop from starting. DoneApplication belongs after Run, as it frees
 * the components the application owns, forms included.
 */
#include <QApplication>
#include <QWidget>

#include "forms/errors.h"
#include "forms/forms.h"
#include "forms/platform.h"

namespace forms {

TApplication* Application = nullptr;

TApplication::TApplication() : data::TComponent(nullptr) {
    title_ = TitleFromExecutable(ExecutablePath());
    LoadApplicationIcon();
}

TApplication::~TApplication() {
    if (Application == this) Application = nullptr;
}

void TApplication::AddStartupHook(std::function<void()> hook) {
    auto previous = std::move(startupHook_);
    // Wraps the earlier hook in the new one, so hooks run in the order they were added; the first
    // wraps an empty function, hence the test.
    startupHook_ = [previous, hook] {
        if (previous) previous();
        hook();
    };
}

void TApplication::Initialize() {
    if (startupHook_) startupHook_();
}

void TApplication::CreateFormWith(const std::function<TForm*(data::TComponent*)>& make,
                                  const std::function<void()>& reset) {
    TForm* form = nullptr;
    try {
        form = make(this);
    } catch (...) {
        // mainForm_ is still untouched here, so after a failed form the next successful one can
        // become the main form.
        reset();
        throw;
    }
    if (!mainForm_) {
        mainForm_ = form;
        form->Widget();  // the window's system window, still hidden
    }
}

void TApplication::Run() {
    running_ = true;
    shutdownRegistered_ = true;
    if (mainForm_) {
        switch (StartupShowCommand()) {
        case 3: mainForm_->WindowState = wsMaximized; break;
        case 7: mainForm_->WindowState = wsMinimized; break;
        default: break;
        }
        if (mainForm_->WindowState == wsMinimized) Minimize();
        else mainForm_->Show();
    }
    if (!terminated_) QApplication::exec();
    terminated_ = true;
    running_ = false;
}

void TApplication::Terminate() {
    // Set before exit, which has no effect while no event loop runs; Run tests this flag instead.
    terminated_ = true;
    // exit, not quit: quitting would first ask every window to close.
    QCoreApplication::exit(0);
}

void TApplication::Minimize() {
    if (!mainForm_) return;
    QWidget* w = mainForm_->Widget();
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    mainForm_->WindowState = wsMinimized;
    w->showMinimized();
}

void TApplication::Restore() {
    if (!mainForm_) return;
    QWidget* w = mainForm_->Widget();
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    mainForm_->WindowState = wsNormal;
    mainForm_->RealignAll();
    w->showNormal();
    w->raise();
    w->activateWindow();
    mainForm_->Activated();
}

std::string TApplication::Title() const { return title_; }
void TApplication::SetTitle(const std::string& title) { title_ = title; }

void TApplication::ShowException(const data::Exception& e) {
    // EAbort ends an operation silently, so no box appears for it.
    if (dynamic_cast<const data::EAbort*>(&e)) return;
    ShowErrorBox(e);
}

void TApplication::HandleException(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const data::Exception& ex) {
        ShowException(ex);
    } catch (const std::exception& ex) {
        ShowException(data::Exception(ex.what()));
    } catch (...) {
        ShowException(data::Exception("Unknown exception"));
    }
}

void TApplication::DoneApplication() {
    if (qApp) {
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    }
    mainForm_ = nullptr;
    // Frees the last component first and rereads the list each round, so the loop holds even if
    // one deletion takes others with it.
    while (!Components().empty()) {
        data::TComponent* last = Components().back();
        last->RemoveFromOwner();
        delete last;
    }
}

}  // namespace forms
