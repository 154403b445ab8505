#include "app/shell.h"

#include <cstdlib>

// The browser's entry point. Under Asyncify a main that has waited for the
// page returns to nobody, so its exit code goes to exit() here: that runs the
// exit-list clean-ups and tells the page that the program has ended.
int main() {
    std::exit(runProgram(1));
}
