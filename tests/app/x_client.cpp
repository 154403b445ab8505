/*
 * Acts on the program's windows over a second X connection, as another client would. A test opens
 * the connection first, gets a window id from SDL or by searching the window tree, then passes
 * both to the calls that send events, move the focus, end the window or read its place and pixels.
 * Ids are valid across connections because the server hands them out. Requests are flushed or
 * synced before returning, since Xlib would otherwise hold them in its buffer.
 */
#include "tests/app/x_client.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

struct XClient {
    Display* display;
};

namespace {

// The program's windows come and go while a test walks the tree (SDL makes
// and drops windows of its own at start-up): a window gone between two calls
// is a failed call, which every caller checks, not a reason to end the test.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

// Xlib's error handler is process-wide, so this one also replaces the default, which exits, for
// other connections in the test. A null name makes Xlib use the DISPLAY variable.
XClient* openXClient(const char* name) {
    XSetErrorHandler(ignoreXError);
    Display* display = XOpenDisplay(name);
    return display ? new XClient{display} : nullptr;
}

void closeXClient(XClient* client) {
    if (client) {
        XCloseDisplay(client->display);
        delete client;
    }
}

unsigned long x11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version the caller was built with from here and refuses to fill in the rest
    // without it.
    SDL_VERSION(&info.version);
    // The x11 member of the union holds an id only when SDL runs on X11, so the subsystem is
    // checked before it is read.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

void sendKey(XClient* client, unsigned long window, const char* keyName) {
    XKeyEvent event{};
    event.display = client->display;
    event.window = window;
    event.root = DefaultRootWindow(client->display);
    event.time = CurrentTime;
    event.same_screen = True;
    // Key events carry keycodes, so the name goes to a keysym and then through the server's
    // current keyboard mapping. The state field stays zero: no modifier is held.
    event.keycode = XKeysymToKeycode(client->display, XStringToKeysym(keyName));
    event.type = KeyPress;
    XSendEvent(client->display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(client->display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(client->display);
}

void sendClose(XClient* client, unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(client->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // A request the program may answer as it likes, unlike destroyWindowOf. With an empty event
    // mask the server delivers it to the client that created the window.
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(client->display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(client->display, window, False, NoEventMask, &event);
    XFlush(client->display);
}

void giveFocus(XClient* client, unsigned long window) {
    // With None as focus the server drops key input until a focus is set again; RevertToNone leads
    // to the same state if the focused window goes away.
    XSetInputFocus(client->display, window ? window : None, RevertToNone, CurrentTime);
    XFlush(client->display);
}

unsigned long firstTopLevelWindow(XClient* client) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    unsigned long found = 0;
    if (XQueryTree(client->display, DefaultRootWindow(client->display), &root, &parent, &children,
                   &count)) {
        // XQueryTree lists children from the bottom of the stack up, so the lowest viewable one is
        // found.
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(client->display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
        }
        XFree(children);
    }
    return found;
}

namespace {

bool isShownWindowNamed(Display* display, Window window, const char* name) {
    char* title = nullptr;
    if (!XFetchName(display, window, &title) || !title) {
        return false;
    }
    const bool named = std::strcmp(title, name) == 0;
    XFree(title);
    XWindowAttributes attributes;
    return named && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Depth first, testing a window before its children, so a titled parent wins over a titled child.
// The whole tree is searched because a window manager may put the program's window inside a frame
// of its own.
Window findBelow(Display* display, Window window, const char* name) {
    if (isShownWindowNamed(display, window, name)) {
        return window;
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        found = findBelow(display, children[i], name);
    }
    if (children) {
        XFree(children);
    }
    return found;
}

} // namespace

unsigned long findShownWindow(XClient* client, const char* name) {
    return findBelow(client->display, DefaultRootWindow(client->display), name);
}

void killClientOf(XClient* client, unsigned long window) {
    // Closes the connection of the client that made the window, with all its resources;
    // destroyWindowOf leaves that client connected. XSync returns once the server has handled the
    // request.
    XKillClient(client->display, window);
    XSync(client->display, False);
}

void destroyWindowOf(XClient* client, unsigned long window) {
    XDestroyWindow(client->display, window);
    XSync(client->display, False);
}

bool windowOnScreen(XClient* client, unsigned long window, int* x, int* y, int* width,
                    int* height) {
    XWindowAttributes attributes{};
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's own 0, 0 is
    // translated to the root instead. Width and height are written only if both calls succeed.
    if (!XGetWindowAttributes(client->display, window, &attributes) ||
        !XTranslateCoordinates(client->display, window, DefaultRootWindow(client->display), 0, 0, x,
                               y, &child)) {
        return false;
    }
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

double windowBrightness(XClient* client, unsigned long window, int row) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(client->display, window, &attributes)) {
        return 0;
    }
    XImage* image =
        XGetImage(client->display, window, 0, row, attributes.width, 1, AllPlanes, ZPixmap);
    if (!image) {
        return 0;
    }
    double sum = 0;
    for (int x = 0; x < attributes.width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, 0);
        // Takes 8-bit channels at bits 16, 8 and 0. A row of 100 pixels, half white and half
        // black, sums to 50 * 765 = 38250, and 38250 / 300 = 127.5.
        sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    }
    XDestroyImage(image);
    return sum / (3.0 * attributes.width);
}
