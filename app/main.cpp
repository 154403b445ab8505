#include "app/shell.h"

// Shown normally (show command 1); the program takes no arguments.
int main() {
    return runProgram(1);
}
