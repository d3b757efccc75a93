// The three ways a failure reaches the user: the error box, the failed-start report and
// the last-resort report.
#pragma once

#include <exception>
#include <string>

#include "data/sysutils.h"

namespace forms {

// The error box's full-stop rule: "." added when the last character's code is above ".".
std::string ErrorBoxText(const std::string& message);
// The failed-start report's rule: "." added when the message is not empty and does not end in ".".
std::string FailedStartText(const data::Exception& e);  // "Exception %s in module %s at %p..."

// Shows the modal error box (caption: the application title); EAbort shows nothing.
void ShowErrorBox(const data::Exception& e);
// Shows "Application Error" for an exception that escaped the main block; the caller then
// finalises the units and exits with code 1.
void ShowFailedStartReport(std::exception_ptr e);
// Shows "Error" "Runtime error 217 at ..." after the finalisation failed; exit code 217.
void ShowLastResortReport(const void* address);

// Tests replace the boxes: the hook receives caption and text instead of a box being shown.
using ReportHook = void (*)(const std::string& caption, const std::string& text);
void SetReportHook(ReportHook hook);

}  // namespace forms
