// TForm and the application object.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/sysutils.h"
#include "forms/controls.h"

namespace forms {

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// The frame that the window system puts around a window's client area.
struct FrameMargins {
    int left = 4, top = 23, right = 4, bottom = 4;  // assumed: 4-pixel frame, 19-pixel caption
    bool operator==(const FrameMargins&) const = default;
};

// The screen's pixels per inch (the scaling step and font sizes in points use it).
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int ppi);
// The pixel height of the text "0" in a font (its line height).
int MeasureTextHeight(const TFont& font);

// Called for each component just before the window or a container frees it.
using FreeObserver = std::function<void(data::TComponent*)>;
void SetFreeObserver(FreeObserver observer);
void NotifyFreeing(data::TComponent* component);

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
    // The first tab stop in tab order that can take the focus, or nullptr.
    TWinControl* FirstFocusable();
    // The window was activated: the first time the focus goes to the first tab stop that
    // can take it, later back to the control that had it.
    void Activated();

    // Reads the window description "T<CLASS>" (upper case) and runs the loaded pass.
    // Subclasses call this from their constructor after registering their classes and fields.
    void InitInheritedComponent(const std::string& className);
    // The scaling step after reading (screen pixels per inch).
    void ScaleForScreen(int screenPpi);
    // The same with the measure of "0" given (tests).
    void ScaleForScreen(int screenPpi, const std::function<int(const TFont&)>& measure);

    // Names of the window and its components in the order the loaded pass ran.
    const std::vector<std::string>& LoadedOrder() const { return loadedOrder_; }

    bool SetProperty(const std::string& name, const data::PropValue& value) override;
    void Show();
    void Hide();
    void Close();

    // Outer size (Width x Height) minus the frame gives the client size.
    void SetBounds(int left, int top, int width, int height) override;
    QRect ClientRect() const override { return QRect(0, 0, clientWidth_, clientHeight_); }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientSize(int width, int height);  // keeps the frame, changes the outer size
    const FrameMargins& Frame() const { return frame_; }
    void SetFrame(const FrameMargins& frame);  // keeps the outer size

    // Scroll ranges from the children; scroll bars show when the client area is smaller.
    int HorzScrollRange() const;
    int VertScrollRange() const;
    bool HorzScrollBarVisible() const { return hBar_; }
    bool VertScrollBarVisible() const { return vBar_; }
    QRect AlignArea() const override;
    void AlignControls() override;
    QWidget* ClientWidget() override;
    // Scrolls the window so that a control lies in the visible part.
    void ScrollInView(TControl* control);

    // The window system resized the window (user drag, maximise): client size w x h.
    void WindowResized(int clientWidth, int clientHeight);
    void WindowMoved(int left, int top);
    void FrameKnown(const FrameMargins& frame);
    void ControlGone(TControl* control);

    using ComponentFactory = std::function<data::TComponent*(data::TComponent* owner)>;

protected:
    // The classes the reader may create, by stored class name.
    template <class T>
    void RegisterClass(const std::string& className) {
        classes_[className] = [](data::TComponent* owner) -> data::TComponent* {
            return new T(owner);
        };
    }
    // The window's field of a component name; set when a component takes that name.
    template <class T>
    void RegisterField(const std::string& name, T*& field) {
        field = nullptr;
        fields_[name] = [&field](data::TComponent* c) { field = dynamic_cast<T*>(c); };
    }

    QWidget* CreateWidget(QWidget* parentWidget) override;
    void SyncWidget() override;

private:
    friend class FormReader;
    void UpdateScrollBars();
    void ApplyWindowState();

    TWinControl* activeControl_ = nullptr;
    FrameMargins frame_;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool hBar_ = false, vBar_ = false;
    bool syncing_ = false;
    class FormWindow* window_ = nullptr;
    std::map<std::string, ComponentFactory> classes_;
    std::map<std::string, std::function<void(data::TComponent*)>> fields_;
    std::vector<std::string> loadedOrder_;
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
    bool Running() const { return running_; }
    // true once Run registered the shutdown step for the halt.
    bool ShutdownRegistered() const { return shutdownRegistered_; }
    // The start-up hooks that Initialize runs: each new one runs the one before it first.
    void AddStartupHook(std::function<void()> hook);

private:
    void CreateFormWith(const std::function<TForm*(data::TComponent*)>& make,
                        const std::function<void()>& reset);
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool running_ = false;
    bool shutdownRegistered_ = false;
    std::string title_;
    std::function<void()> startupHook_;
};

extern TApplication* Application;

// The title rule: file name without folder, cut at the first ".", lower case after the first.
std::string TitleFromExecutable(const std::string& path);

// The running executable's full path.
std::string ExecutablePath();

}  // namespace forms
