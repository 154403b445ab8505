/*
 * Satisfies the call to quiet the sound libraries by doing nothing.
 */
#include "platform/sound_quiet.h"

void quietSoundLibraries() {}
