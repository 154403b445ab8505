// When SDL cannot show the error box (on Wayland SDL 2.26 shows it through
// zenity, which may be missing), the box's text is shown another way: a
// dialog of KDE's kdialog, or else a desktop notification (notify-send).
// Part of the SDL window backend.
#pragma once

// Shows text by the first of those programs that is there and succeeds, and
// waits for it. False when none did; standard error then says how to get the
// box (the text itself is on standard error already).
bool showErrorTextElsewhere(const char* text, const char* sdlError);
