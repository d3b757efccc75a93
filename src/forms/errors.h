// The three ways a failure reaches the user: the error box, the failed-start report and
// the last-resort report.
#pragma once

#include <QEvent>
#include <cstdint>
#include <exception>
#include <string>

#include "data/sysutils.h"

namespace forms {

// The error box's full-stop rule: "." added when the last character's code is above ".".
std::string ErrorBoxText(const std::string& message);
// The failed-start report's rule: "." added when the message is not empty and does not end in ".".
std::string FailedStartText(const data::Exception& e);  // "Exception %s in module %s at %p..."
// The same for any class name, message and raise address (nullptr when unknown).
std::string FailedStartText(const std::string& className, const std::string& message,
                            const void* raiseAddress);
// The failed-start text for whatever was thrown (a foreign exception gets its type's name).
std::string FailedStartText(std::exception_ptr e);
// "Runtime error 217 at XXXXXXXX" with the absolute address (at least eight hex digits).
std::string LastResortText(const void* address, int runtimeError = 217);

// The module that holds a code address: its file name without folder, and the address as an
// offset from the module's start. An address in no module is taken less 0x1000 and named
// after the executable.
struct ModuleAddress {
    std::string fileName;
    std::uintptr_t offset = 0;
};
ModuleAddress LocateAddress(const void* address);

// Shows the modal error box (caption: the application title); EAbort shows nothing.
void ShowErrorBox(const data::Exception& e);
// The same for anything caught at an event boundary: a foreign std::exception shows its
// what() text; anything else a fixed text.
void ShowErrorBox(std::exception_ptr e);
// Shows "Application Error" for an exception that escaped the main block; the caller then
// finalises the units and exits with code 1.
void ShowFailedStartReport(std::exception_ptr e);
// Shows "Error" "Runtime error 217 at ..." after the finalisation failed; exit code 217.
void ShowLastResortReport(const void* address);

// The event that tells the widget holding the mouse capture to end a drag (sent before the
// error box opens); controls that drag handle it. The capture is released after it.
QEvent::Type CancelModeEventType();
void CancelMouseCapture();

// Tests replace the boxes: the hook receives caption and text instead of a box being shown.
using ReportHook = void (*)(const std::string& caption, const std::string& text);
void SetReportHook(ReportHook hook);

}  // namespace forms
