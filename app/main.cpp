#include "app/shell.h"
#include "platform/data_folder.h"
#include "settings/settings.h"

// Shown normally (show command 1); the program takes no arguments. Started
// where there is no settings file, an installed program reads its own.
int main() {
    enterInstalledDataFolder(settingsFileName);
    return runProgram(1);
}
