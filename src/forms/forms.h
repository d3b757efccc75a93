// TForm and the application object.
#pragma once

#include <functional>
#include <string>

#include "data/sysutils.h"
#include "forms/controls.h"

namespace forms {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public TWinControl {
public:
    explicit TForm(data::TComponent* owner);
    ~TForm() override;
    const char* ClassName() const override { return "TForm"; }

    std::string Caption;
    TWindowState WindowState = wsNormal;
    int PixelsPerInch = 96;
    int TextHeight = 13;
    bool Scaled = true;
    bool OldCreateOrder = false;

    // The control that has or last had the focus in this window.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    // Moves the focus to the next (or previous) tab stop, wrapping.
    void SelectNext(TWinControl* current, bool forward);

    // Reads the window description "T<CLASS>" (upper case) and runs the loaded pass.
    // Subclasses call this from their constructor.
    void InitInheritedComponent(const std::string& className);
    // The scaling step after reading (screen pixels per inch).
    void ScaleForScreen(int screenPpi);

    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    void Show();
    void Hide();
    void Close();

private:
    TWinControl* activeControl_ = nullptr;
};

class TApplication : public data::TComponent {
public:
    TApplication();
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    void Initialize();
    // Makes the main window: stores the object into global before construction, sets it
    // back to nullptr when construction fails and passes the exception on.
    template <class T>
    void CreateForm(T*& global) {
        global = nullptr;
        CreateFormWith([&](data::TComponent* owner) -> TForm* { return global = new T(owner); },
                       [&] { global = nullptr; });
    }
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    void Minimize();
    void Restore();

    TForm* MainForm() const { return mainForm_; }
    std::string Title() const;
    void SetTitle(const std::string& title);

    // Shows an exception that escaped one event in the error box (EAbort is dropped).
    void ShowException(const data::Exception& e);
    void HandleException(std::exception_ptr e);

    // The shutdown step of Run: hides the windows, frees the owned components last first.
    void DoneApplication();

private:
    void CreateFormWith(const std::function<TForm*(data::TComponent*)>& make,
                        const std::function<void()>& reset);
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
};

extern TApplication* Application;

// The title rule: file name without folder, cut at the first ".", lower case after the first.
std::string TitleFromExecutable(const std::string& path);

}  // namespace forms
