// Sound work on a thread of its own, which is never joined: a sound stack that
// stopped answering keeps only that thread.
#include "platform/sound_work.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <thread>

struct SoundWork {
    SoundWorkFunction function;
    void* argument;
    std::atomic<bool> done{false};
};

namespace {

char problem[160] = "";

void* runWork(void* data) {
    SoundWork* work = static_cast<SoundWork*>(data);
    work->function(work->argument);
    work->done.store(true, std::memory_order_release);
    return nullptr;
}

} // namespace

SoundWork* startSoundWork(SoundWorkFunction function, void* argument) {
    SoundWork* work = new SoundWork;
    work->function = function;
    work->argument = argument;
    pthread_t thread;
    const int failure = pthread_create(&thread, nullptr, runWork, work);
    if (failure != 0) {
        std::strncpy(problem, std::strerror(failure), sizeof problem - 1);
        delete work;
        return nullptr;
    }
    pthread_detach(thread);
    return work;
}

const char* soundWorkProblem() {
    return problem;
}

bool soundWorkDone(SoundWork* work) {
    return work->done.load(std::memory_order_acquire);
}

// Polled: the waits are short and rare (the end of the program), and a
// stuck thread holds no lock the wait would need.
bool waitSoundWork(SoundWork* work, unsigned milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!soundWorkDone(work)) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void endSoundWork(SoundWork* work) {
    if (work && soundWorkDone(work)) {
        delete work;
    }
}
