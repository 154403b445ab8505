// Looks at and pokes the test's own X server from outside the program, the
// way a user would: finds the program's window by its title, presses keys in
// it, and fingerprints the screen so that a script can tell it changed.
//   x_probe wait TITLE SECONDS   exits 0 once a shown window has that title
//   x_probe keys TITLE KEY...    presses and releases each key (X key names)
//   x_probe picture              prints a hash of the whole screen
//   x_probe presents TITLE SECONDS
//                                prints the monotonic time of every picture
//                                the window is given, while it lasts
//   x_probe shot TITLE FILE      writes the window's client area as a PPM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <thread>
#include <time.h>

namespace {

bool hasTitle(Display* display, Window window, const char* title) {
    char* name = nullptr;
    const bool same = XFetchName(display, window, &name) && name && std::strcmp(name, title) == 0;
    if (name) {
        XFree(name);
    }
    XWindowAttributes attributes{};
    return same && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Without a window manager the program's window is a child of the root.
Window findWindow(Display* display, const char* title) {
    Window root = 0, parent = 0, found = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
        if (hasTitle(display, children[i], title)) {
            found = children[i];
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

int waitForWindow(Display* display, const char* title, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (findWindow(display, title)) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::fprintf(stderr, "x_probe: no window \"%s\" within %.0f s\n", title, seconds);
    return 1;
}

// Where the program draws: the window itself, or, where the window system
// puts the client area in a child of a frame it draws itself (Wine without a
// window manager), that child, the largest one.
Window clientWindow(Display* display, Window window) {
    Window root = 0, parent = 0, client = window;
    Window* children = nullptr;
    unsigned count = 0;
    long largest = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable &&
                long(attributes.width) * attributes.height > largest) {
                largest = long(attributes.width) * attributes.height;
                client = children[i];
            }
        }
    }
    if (children) {
        XFree(children);
    }
    return client;
}

void sendKeyEvent(Display* display, Window window, int type, unsigned keycode) {
    XKeyEvent event{};
    event.type = type;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = keycode;
    const long mask = type == KeyPress ? KeyPressMask : KeyReleaseMask;
    XSendEvent(display, window, True, mask, reinterpret_cast<XEvent*>(&event));
}

int pressKeys(Display* display, const char* title, char** keys, int count) {
    const Window window = findWindow(display, title);
    if (!window) {
        std::fprintf(stderr, "x_probe: no window \"%s\"\n", title);
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const KeySym symbol = XStringToKeysym(keys[i]);
        const unsigned keycode = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
        if (keycode == 0) {
            std::fprintf(stderr, "x_probe: no key \"%s\"\n", keys[i]);
            return 1;
        }
        sendKeyEvent(display, window, KeyPress, keycode);
        sendKeyEvent(display, window, KeyRelease, keycode);
        XSync(display, False);
    }
    return 0;
}

// FNV-1a over the screen's pixels.
int printPicture(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "x_probe: cannot read the screen\n");
        return 1;
    }
    std::uint64_t hash = 1469598103934665603ull;
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
    for (std::size_t i = 0; i < bytes; ++i) {
        hash = (hash ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ull;
    }
    XDestroyImage(image);
    std::printf("%016llx\n", static_cast<unsigned long long>(hash));
    return 0;
}

// The program may close its window while a key is still on its way.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

double monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

// When the server saw the damage: its time is the monotonic clock in
// milliseconds, cut to 32 bits; this probe may read the event later.
double serverTimeMs(Time timestamp) {
    const double now = monotonicMs();
    const auto age = static_cast<std::uint32_t>(static_cast<std::uint32_t>(now) -
                                                static_cast<std::uint32_t>(timestamp));
    return now - age;
}

// Every present draws the whole window: each damage the size of the window,
// or of its client area where that is a child drawn into (which may appear
// only once the program draws), is one picture.
int printPresents(Display* display, const char* title, double seconds) {
    int eventBase = 0, errorBase = 0;
    const Window window = findWindow(display, title);
    if (!window || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "x_probe: no window \"%s\" or no damage extension\n", title);
        return 1;
    }
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    Window client = window;
    XWindowAttributes clientAttributes = attributes;
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSelectInput(display, window, StructureNotifyMask);
    const double end = monotonicMs() + seconds * 1000;
    const int connection = ConnectionNumber(display);
    while (monotonicMs() < end) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == DestroyNotify || event.type == UnmapNotify) {
                return 0;
            }
            if (event.type != eventBase + XDamageNotify) {
                continue;
            }
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const bool whole =
                damage.area.width == attributes.width && damage.area.height == attributes.height;
            if (!whole && client == window) {
                client = clientWindow(display, window);
                XGetWindowAttributes(display, client, &clientAttributes);
            }
            if (whole || (client != window && damage.area.width == clientAttributes.width &&
                          damage.area.height == clientAttributes.height)) {
                std::printf("%.0f\n", serverTimeMs(damage.timestamp));
            }
        }
        std::fflush(stdout);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(connection, &readable);
        timeval wait{0, 100000};
        select(connection + 1, &readable, nullptr, nullptr, &wait);
    }
    return 0;
}

// Binary PPM, top row first.
int writeShot(Display* display, const char* title, const char* file) {
    const Window frame = findWindow(display, title);
    if (!frame) {
        std::fprintf(stderr, "x_probe: no window \"%s\"\n", title);
        return 1;
    }
    const Window window = clientWindow(display, frame);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    std::FILE* out = image ? std::fopen(file, "wb") : nullptr;
    if (!out) {
        std::fprintf(stderr, "x_probe: cannot read the window or write %s\n", file);
        if (image) {
            XDestroyImage(image);
        }
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                          static_cast<unsigned char>(pixel >> 8),
                                          static_cast<unsigned char>(pixel)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    XDestroyImage(image);
    return std::fclose(out) == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: x_probe wait TITLE SECONDS | keys TITLE KEY... | picture | "
                         "presents TITLE SECONDS | shot TITLE FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const std::string command = argv[1];
    int result = 2;
    if (command == "wait" && argc == 4) {
        result = waitForWindow(display, argv[2], std::stod(argv[3]));
    } else if (command == "keys" && argc >= 4) {
        result = pressKeys(display, argv[2], argv + 3, argc - 3);
    } else if (command == "picture" && argc == 2) {
        result = printPicture(display);
    } else if (command == "presents" && argc == 4) {
        result = printPresents(display, argv[2], std::stod(argv[3]));
    } else if (command == "shot" && argc == 4) {
        result = writeShot(display, argv[2], argv[3]);

    } else {
        result = usage();
    }
    XCloseDisplay(display);
    return result;
}
