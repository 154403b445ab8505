// Work on the sound device that may wait for as long as the sound stack
// likes (opening the device, loading the sounds, closing it): where the
// backend is a desktop's, it runs on a thread of its own, so that the window
// goes on drawing and taking keys whatever the sound server does; in a browser
// and in tests it runs at once, inside startSoundWork.
// Backends: sound_work_thread.cpp (OpenAL on the desktop, DirectSound) and
// sound_work_inline.cpp (the browser, the recording backend).
#pragma once

struct SoundWork;

using SoundWorkFunction = void (*)(void* argument);

// Starts work(argument). Null when no thread could be made: the work has not
// run, and soundWorkProblem says why.
SoundWork* startSoundWork(SoundWorkFunction work, void* argument);
const char* soundWorkProblem();
// Whether the work has returned; never waits. Once it says so, everything
// the work wrote is seen by the caller.
bool soundWorkDone(SoundWork* work);
// Waits up to milliseconds for the work to return; true once it has.
bool waitSoundWork(SoundWork* work, unsigned milliseconds);
// Frees the record of a work that is done. A work that is not is left to run
// on and never waited for: its record stays, as its thread still uses it.
void endSoundWork(SoundWork* work);
