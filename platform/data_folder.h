// Where an installed program finds its data: the folder installed with it,
// found from where its own executable lies, never from a fixed path.
#pragma once

// When the working directory holds no entry named fileName but the program's
// installed data folder does, that folder becomes the working directory, so
// that fileName and every path it names are read from there. Returns whether
// it changed the working directory.
bool enterInstalledDataFolder(const char* fileName);
