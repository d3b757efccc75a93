// The platform's module start-up and halt around a program's main block.
#pragma once

namespace forms {

// Makes the Qt application object, initialises the units, runs the main block, then the
// halt: the application's shutdown step (when Run registered it), the units' finalisation
// in reverse. Returns the exit code: 0; 1 after an exception escaped the main block (the
// failed-start report); 217 after one escaped the finalisation (the last-resort report).
int RunProgram(int& argc, char** argv, void (*mainBlock)());

}  // namespace forms
