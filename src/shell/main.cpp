/*
 * Hands the command line to skyledger::Main and returns its result as the exit code.
 */
#include "shell/StartUp.h"

int main(int argc, char** argv) {
    return skyledger::Main(argc, argv);
}
