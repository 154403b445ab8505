// The two shell values the sound bank reads, defined here instead of linking
// the shell.
#include "app/shell.h"

WindowHandle mainWindow = nullptr;
SoundBank* soundBank = nullptr;
