// verlet-send-key KEY: presses and releases KEY ("Return") in the first
// top-level window of the X server of VERLET_WESTON_X_DISPLAY (weston's own
// window, which hands the key to the Wayland client that has the keyboard).
#include "tests/app/x_client.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* display = std::getenv("VERLET_WESTON_X_DISPLAY");
    XClient* x = argc == 2 && display ? openXClient(display) : nullptr;
    const unsigned long window = x ? firstTopLevelWindow(x) : 0;
    if (!window) {
        std::fprintf(stderr, "verlet-send-key: no weston window to send %s to\n",
                     argc == 2 ? argv[1] : "a key");
        return 1;
    }
    sendKey(x, window, argv[1]);
    closeXClient(x);
    return 0;
}
