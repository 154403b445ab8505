// The session as a recording: kept as it goes (--record, and always in the
// browser, whose page hands it out), or played back from one (--replay). The
// shell calls these at fixed points of its loop; without a recording or a
// replay they do nothing.
#pragma once

#include "recording/recording.h"

#include <string>

// Frames run so far; the next frame is framesRun + 1.
extern int framesRun;

// Writes the recording to path as the session goes, each line as it is
// made. Returns 0, or the errno of the failure to open it.
int recordSessionTo(const char* path);
// Keeps the recording as text instead, for sessionText.
void recordSessionInMemory();
// Plays recording back: its keys come before their frames with the elapsedMs
// they saw, the keyboard's keys but Escape are ignored, and the session ends
// after the recording's frames. name begins the line of a refusal
// ("verlet-demo: session.txt").
void replaySession(const Recording& recording, const std::string& name);

// Once the window's size is known, before the window is made: the
// recording's first lines. A replay whose window size is not that of the
// settings is refused: returns the line that says so ("" otherwise).
std::string startSession();
const std::string& sessionRefusal(); // what startSession returned, or ""
// Between frames: whether a key of the keyboard is to be left unhandled
// (during a replay), and the key that reached the program (recorded).
bool keyboardIgnored(unsigned key);
void noteSessionKey(unsigned key);
// Before each frame: a replay's keys for it. False when the replay has run
// all its frames and the session is to end.
bool playKeysBeforeFrame();
// When the session ends (the window is destroyed or the display lost): the
// end line, and the file closed. Only the first call does anything.
void endSession();
// 0, or the errno of the first write of the recording that failed.
int sessionWriteError();
// The recording so far, ended as if the session ended now (or as it ended).
std::string sessionText();
