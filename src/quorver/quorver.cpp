// Program quorver: the main block.
#include "forms/program.h"
#include "quorver/main.h"

// The order matters: the form needs an initialised Application, and Run needs the form.
static void MainBlock() {
    forms::Application->Initialize();
    forms::Application->CreateForm(Quorvsform);
    forms::Application->Run();
}

int main(int argc, char** argv) { return forms::RunProgram(argc, argv, MainBlock); }
