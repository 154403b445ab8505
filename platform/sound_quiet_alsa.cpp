// ALSA reports every device it cannot find (no card, no "default") on
// standard error through its error handler, unless the handler is replaced;
// the sound library tries it after the sound server.
#include "platform/sound_quiet.h"

#include <cstdarg>

#include <alsa/error.h>

namespace {

void dropMessage(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietSoundLibraries() {
    snd_lib_error_set_handler(dropMessage);
}
