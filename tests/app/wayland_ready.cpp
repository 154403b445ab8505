// Waits until a Wayland compositor answers a first round trip, for the test
// scripts that start one: weston makes its socket well before it answers its
// clients, and on a busy machine that can be many seconds. Exit code 0 once
// it answered, 1 when it cannot be reached; the script bounds the wait.
#include <wayland-client.h>

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return 1;
    }
    const int answered = wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return answered < 0 ? 1 : 0;
}
