// verlet-first-frame PROGRAM: starts PROGRAM (no arguments, in the working
// directory) on the X server of DISPLAY, waits until one of its windows shows
// a picture that is not all black (its first frame; before that the window is
// black), then presses Escape in it. Exit code 0 when the picture came and the
// program then ended with 0; 1 otherwise, after at most 20 seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

bool showsPicture(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < 2 || attributes.height < 2) {
        return false;
    }
    XImage* image =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        return false;
    }
    bool lit = false;
    for (int y = 0; y < attributes.height && !lit; y += 4) {
        for (int x = 0; x < attributes.width && !lit; x += 4) {
            lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
        }
    }
    XDestroyImage(image);
    return lit;
}

// The first top-level window with a picture; the program's is the only one.
Window windowWithPicture(Display* display) {
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            if (showsPicture(display, children[i])) {
                found = children[i];
            }
        }
        XFree(children);
    }
    return found;
}

void pressEscape(Display* display, Window window) {
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, XStringToKeysym("Escape"));
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: verlet-first-frame PROGRAM\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "verlet-first-frame: no X server\n");
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool pictured = false;
    int status = 0;
    for (;;) {
        if (waitpid(child, &status, WNOHANG) == child) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "verlet-first-frame: no picture within 20 s\n");
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        if (!pictured) {
            if (Window window = windowWithPicture(display)) {
                pictured = true;
                pressEscape(display, window);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    const bool endedWell = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!pictured || !endedWell) {
        std::fprintf(stderr, "verlet-first-frame: %s, exit status %d\n",
                     pictured ? "picture shown" : "no picture",
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    return 0;
}
