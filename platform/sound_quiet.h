// The libraries under the sound library keep their complaints off standard
// error through their own settings while it looks for an output (the program
// says in a line of its own when it runs silent). Standard error itself is
// never touched: the program's own lines go through it meanwhile.
// Backends: sound_quiet_alsa.cpp (the desktop), sound_quiet_none.cpp (where
// nothing below the sound library writes there).
#pragma once

void quietSoundLibraries();
