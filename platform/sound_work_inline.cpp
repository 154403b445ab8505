// Sound work done at once, inside the call that starts it: in a browser the
// device opens without waiting, and in tests the bank is ready at a known
// frame.
#include "platform/sound_work.h"

struct SoundWork {
    bool done;
};

SoundWork* startSoundWork(SoundWorkFunction function, void* argument) {
    function(argument);
    return new SoundWork{true};
}

const char* soundWorkProblem() {
    return "";
}

bool soundWorkDone(SoundWork*) {
    return true;
}

bool waitSoundWork(SoundWork*, unsigned) {
    return true;
}

void endSoundWork(SoundWork* work) {
    delete work;
}
