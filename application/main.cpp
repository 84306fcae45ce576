// The entry function of the game program.
#include <exception>

#include "application/ProgramStart.h"

int main(int argc, char** argv) {
    // A pure virtual call ends in std::terminate: it ends the program with the fatal exit code.
    std::set_terminate(&PureCallHandler);
    return ApplicationMain(argc, argv);
}
