#include "application/ProgramStart.h"

int main(int argc, char** argv) { return ProgramStart(argc, argv); }
