// SDL key codes to the virtual-key codes the window service delivers.
#pragma once

// Backspace 8, Enter 13, Escape 27, Space 32; letters and digits as their
// upper-case characters, arrows 37 to 40, F1 to F12 as 112 to 123; every other
// key arrives as keyUnmapped (window.h).
unsigned virtualKeyOf(int sdlKeycode);
