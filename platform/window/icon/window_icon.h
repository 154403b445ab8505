// The program's icon: the pictures carried inside the executable, decoded.
#pragma once

#include "platform/window/window.h"

struct IconPicture {
    int size = 0;                // square, in pixels
    const unsigned char* rgba{}; // size × size × 4 bytes, top row first
};

constexpr int iconSizeCount = 4; // 16, 32, 48 and 256 pixels

struct WindowIcon {
    IconPicture pictures[iconSizeCount];
    int count = 0; // pictures that decoded, smallest first
};

// The largest picture of the icon, or null when it has none.
const IconPicture* largestIconPicture(const WindowIcon* icon);

// The PNG files built into the executable (embedded_icons.cpp, generated).
struct EmbeddedFile {
    int size;
    const unsigned char* bytes;
    unsigned length;
};
extern const EmbeddedFile embeddedIconFiles[];
extern const int embeddedIconFileCount;
