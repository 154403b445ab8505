#include "app/sound_start.h"

#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/sound_work.h"
#include "sound/sound_bank.h"

#include <cstdio>

namespace {

enum class SoundStart {
    notStarted,
    loading,    // the work makes the bank
    handedOver, // soundBank is the bank the work made
    silent,     // for good: no thread, or no device within the limit
};

SoundStart state = SoundStart::notStarted;
SoundWork* loading = nullptr;    // until its bank is handed over or released
SoundBank* loadedBank = nullptr; // written by the work; read once it is done
std::uint32_t loadingSince = 0;
bool stackLeftRunning = false;

void loadBank(void*) {
    loadedBank = createLoadedSoundBank();
}

void releaseBank(void* bank) {
    releaseWholeSoundBank(static_cast<SoundBank*>(bank));
}

void saySoundIsOff(const char* why) {
    std::fprintf(stderr, "Sound is off: %s.\n", why);
}

SoundBank* takeLoadedBank() {
    SoundBank* bank = loadedBank;
    loadedBank = nullptr;
    endSoundWork(loading);
    loading = nullptr;
    return bank;
}

void handOver() {
    soundBank = takeLoadedBank();
    state = SoundStart::handedOver;
    if (!soundBankReady(soundBank)) {
        saySoundIsOff(soundDeviceProblem());
    }
}

// The bank of the work, when it returns within the limit; otherwise it is
// left to run on and never waited for again.
SoundBank* bankOfLoading() {
    if (waitSoundWork(loading, soundEndLimitMs)) {
        return takeLoadedBank();
    }
    if (state == SoundStart::loading) {
        saySoundIsOff("the sound device had not opened when the program ended");
    }
    loading = nullptr;
    stackLeftRunning = true;
    return nullptr;
}

} // namespace

void startSound() {
    if (state != SoundStart::notStarted) {
        return;
    }
    loadingSince = clockMilliseconds();
    loading = startSoundWork(loadBank, nullptr);
    if (!loading) {
        std::fprintf(stderr, "Sound is off: no thread could be made for the sound device (%s).\n",
                     soundWorkProblem());
        state = SoundStart::silent;
        return;
    }
    state = SoundStart::loading;
    takeReadySound(); // done at once where the work runs inside the call
}

void takeReadySound() {
    if (state != SoundStart::loading) {
        return;
    }
    if (soundWorkDone(loading)) {
        handOver();
    } else if (clockMilliseconds() - loadingSince >= soundStartLimitMs) {
        saySoundIsOff("the sound device did not open within 5 s; the program goes on without it");
        state = SoundStart::silent;
    }
}

// Released on a thread of its own as well: a sound server that stopped
// answering mid-run would keep the close waiting for ever.
void releaseSoundBank() {
    SoundBank* bank = soundBank;
    soundBank = nullptr;
    if (loading) {
        bank = bankOfLoading();
    }
    state = SoundStart::notStarted;
    if (!bank) {
        return;
    }
    SoundWork* release = startSoundWork(releaseBank, bank);
    if (!release) {
        releaseWholeSoundBank(bank); // no thread left: here, however long it takes
    } else if (waitSoundWork(release, soundEndLimitMs)) {
        endSoundWork(release);
    } else {
        std::fputs("Sound: the sound device did not close within 0.5 s; the program ends without "
                   "waiting for it.\n",
                   stderr);
        stackLeftRunning = true;
    }
}

bool soundStackLeftRunning() {
    return stackLeftRunning;
}
