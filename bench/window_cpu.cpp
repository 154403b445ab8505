// Processor time per second of the running demo in a real window, beside the
// same-picture floor (window-floor), on an Xvfb server of its own. The demo
// runs from a copy of the default assets whose settings make its client area
// the asked size (default: the default settings' own, 1024 x 768 configured,
// which comes out as a 1034 x 798 client area); the floor replays the same
// scene from a verlet-trace CSV. Runs alternate, ours and the floors, and each
// prints one line:
//   variant run cpu_per_second main_thread_cpu_per_second
// With --startup, start-up where the user sees it instead: from the exec to
// the first picture the window shows that is not all black (an X Damage
// event on the window, then its pixels read), scene 0 as built, ours and the
// same-picture floor alternating; each run prints one line:
//   variant run milliseconds
//   window-cpu --bin BUILD_DIR --assets DIR [--size WxH|default] [--runs N] [--warmup S]
//              [--seconds S] [--startup]
// BUILD_DIR holds verlet-demo and verlet-trace, and bench/window-floor.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The demo's window comes out this much larger than its configured size.
constexpr int clientExtraWidth = 10;
constexpr int clientExtraHeight = 30;
// The default settings' configured size.
constexpr int defaultWidth = 1024;
constexpr int defaultHeight = 768;
// Serves both sides: the number of BackSpace presses that bring the demo to the scene, and the
// scene number given to verlet-trace for the floors.
constexpr int scene = 6;
// findWindow compares titles whole, so floorTitle has to equal the title window-floor gives its
// window.
constexpr const char* demoTitle = "Verlet Demo";
constexpr const char* floorTitle = "verlet-floor";

// Width and height are the client area, not the configured size; parseOptions replaces the initial
// 1024 x 768 with 1034 x 798 before it reads any argument.
struct Options {
    std::string bin, assets;
    int width = 1024, height = 768;
    int runs = 5;
    double warmup = 3.0, seconds = 6.0;
    bool startup = false;
};

// Every option but --startup takes the next argument as its value, so a missing value or an
// unknown name fails the parse. When an option is repeated, the last one wins.
bool parseOptions(int argc, char** argv, Options* options) {
    options->width = defaultWidth + clientExtraWidth;
    options->height = defaultHeight + clientExtraHeight;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--startup") {
            options->startup = true;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        // Tested ahead of the general --size branch, where the word "default" would fail the WxH
        // scan.
        if (arg == "--size" && value == "default") {
            options->width = defaultWidth + clientExtraWidth;
            options->height = defaultHeight + clientExtraHeight;
        } else if (arg == "--bin") {
            options->bin = value;
        } else if (arg == "--assets") {
            options->assets = value;
        } else if (arg == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &options->width, &options->height) != 2) {
                return false;
            }
        } else if (arg == "--runs") {
            options->runs = std::atoi(value.c_str());
        } else if (arg == "--warmup") {
            options->warmup = std::atof(value.c_str());
        } else if (arg == "--seconds") {
            options->seconds = std::atof(value.c_str());
        } else {
            return false;
        }
    }
    // The client area has to exceed the extras, because the configured size is what remains after
    // subtracting them: 1034 x 798 leaves 1024 x 768, and 10 x 30 would leave nothing.
    return !options->bin.empty() && !options->assets.empty() && options->runs > 0 &&
           options->width > clientExtraWidth && options->height > clientExtraHeight;
}

// Returns the child's pid, or -1 when fork fails. A failed chdir or exec shows up only as the
// child's exit status 127. execv does not search PATH, so the command's first string has to be a
// path, and a relative one is resolved inside the given folder.
pid_t spawn(const std::vector<std::string>& command, const std::string& folder, int keepFd = -1,
            const char* output = "/dev/null") {
    const pid_t child = fork();
    if (child == 0) {
        if (!folder.empty() && chdir(folder.c_str()) != 0) {
            _exit(127);
        }
        const int quiet = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(quiet, STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        // Drops inherited descriptors, such as this program's X connection, so the child does not
        // hold them open. keepFd spares the pipe end that Xvfb has to write its display number to.
        for (int fd = 3; fd < 256; ++fd) {
            if (fd != keepFd) {
                close(fd);
            }
        }
        std::vector<char*> argv;
        for (const std::string& arg : command) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Ends a child of ours: a polite request first, then force.
void stop(pid_t child, double graceSeconds) {
    // The request itself is the caller's, by sendClose or SIGTERM; this part only waits for it to
    // take effect, looking every 20 ms. A grace of 0 goes straight to SIGKILL.
    const auto until = Clock::now() + std::chrono::duration<double>(graceSeconds);
    int status = 0;
    while (Clock::now() < until) {
        if (waitpid(child, &status, WNOHANG) == child) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    // Reaps the killed child, so no zombie is left behind.
    waitpid(child, &status, 0);
}

// Starts Xvfb on a display number it picks itself; sets DISPLAY.
pid_t startXvfb(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const pid_t server = spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                "0", screen, "-nolisten", "tcp"},
                               "", fds[1]);
    // The parent's copy of the write end has to go: while it is open, the read below would wait
    // forever for a server that died without writing.
    close(fds[1]);
    char number[32] = {};
    ssize_t got = 0, n = 0;
    // The number may arrive in pieces, so reading goes on until its newline. The last byte of the
    // zeroed buffer is never written, which keeps the text terminated for strchr.
    while (got < ssize_t(sizeof number - 1) &&
           (n = read(fds[0], number + got, sizeof number - 1 - got)) > 0) {
        got += n;
        if (std::strchr(number, '\n')) {
            break;
        }
    }
    close(fds[0]);
    if (got <= 0) {
        stop(server, 0);
        return -1;
    }
    // Cuts the text at the newline and adds the colon, so "99\n" becomes ":99". XOpenDisplay and
    // the programs spawned later find the server through this variable.
    setenv("DISPLAY", (":" + std::string(number, std::strcspn(number, "\n"))).c_str(), 1);
    return server;
}

// The default assets with the window size changed, in a folder of its own.
bool prepareFolder(const Options& options, std::string* folder) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/window-cpu-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp writes the unique name over the X's, hence the writable, null-terminated copy of the
    // pattern.
    if (!mkdtemp(name.data())) {
        return false;
    }
    *folder = name.data();
    DIR* dir = opendir(options.assets.c_str());
    if (!dir) {
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string file = entry->d_name;
        if (file != "." && file != ".." && file != "gamesettings.xml") {
            // Links keep the set-up cheap and the originals untouched. The settings file is left
            // out because it is written below, and writing through a link would change the
            // original assets.
            if (symlink((options.assets + "/" + file).c_str(), (*folder + "/" + file).c_str())) {
                closedir(dir);
                return false;
            }
        }
    }
    closedir(dir);
    std::ifstream in(options.assets + "/gamesettings.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string settings = text.str();
    // A plain text edit of the first renderer element, from its opening to the next "/>", so
    // attributes other than width and height are dropped. A client area of 1034 x 798 writes width
    // 1024 and height 768.
    const std::size_t start = settings.find("<renderer");
    const std::size_t end = settings.find("/>", start);
    if (start == std::string::npos || end == std::string::npos) {
        return false;
    }
    settings.replace(start, end + 2 - start,
                     "<renderer width=\"" + std::to_string(options.width - clientExtraWidth) +
                         "\" height=\"" + std::to_string(options.height - clientExtraHeight) +
                         "\"/>");
    std::ofstream(*folder + "/gamesettings.xml") << settings;
    return true;
}

// Removes the links, not what they point to, along with the settings and the trace. It does not
// descend into subfolders, and rmdir succeeds only once the folder is empty.
void removeFolder(const std::string& folder) {
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file != "." && file != "..") {
                unlink((folder + "/" + file).c_str());
            }
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

// User plus system time in seconds from a /proc stat file (a process's counts
// all its threads, a task's only itself).
double cpuSeconds(const std::string& statFile) {
    std::ifstream in(statFile);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last closing one.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // The text after the name starts at field 3; fields 14 and 15 are user and system time in
    // clock ticks. At 100 ticks a second, 250 and 50 add up to 3.0 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) {
            ticks += std::atof(field.c_str());
        }
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// Windows of other runs may vanish while they are looked at.
int ignoreXError(Display*, XErrorEvent*) {
    // Xlib's default handler would end the process; returning lets the failed call report its
    // failure to the caller instead.
    return 0;
}

// The mapped top-level window with that title and its size.
Window findWindow(Display* display, const char* title, int* width, int* height) {
    // Searches only the root's direct children. That is enough here, since no window manager is
    // started on this server to wrap windows in frames. Returns 0 when nothing matches, leaving
    // width and height as they were.
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) {
        return 0;
    }
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[i], &name) && name && std::strcmp(name, title) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            found = children[i];
            *width = attributes.width;
            *height = attributes.height;
        }
        XFree(name);
    }
    XFree(children);
    return found;
}

// Sends a press and a release from one event structure, changing only its type in between. The
// flush is needed because neither send waits for a reply, so both could otherwise linger in Xlib's
// buffer.
void sendKey(Display* display, Window window, const char* keyName) {
    XKeyEvent event{};
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
    event.type = KeyPress;
    XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = KeyRelease;
    XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(display);
}

// Sends the message a window manager sends when the user closes a window. The program then ends by
// itself, and stop waits for that.
void sendClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// The title is how measure finds the window. isDemo marks the program that needs key presses to
// reach the scene; the floors get theirs from the trace.
struct Variant {
    const char* name;
    const char* title;
    std::vector<std::string> command;
    bool isDemo;
};

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// One run: start, bring the demo to the scene, wait the warm-up, measure.
bool measure(Display* display, const Options& options, const Variant& variant,
             const std::string& folder, int run) {
    const pid_t child = spawn(variant.command, folder);
    Window window = 0;
    int width = 0, height = 0;
    // Up to 500 looks, 20 ms apart, give the window about ten seconds to appear.
    for (int tries = 0; tries < 500 && !window; ++tries) {
        sleepSeconds(0.02);
        window = findWindow(display, variant.title, &width, &height);
    }
    // A window of another size would make the processor times incomparable, so it ends the
    // measurement too. When no window was found, the message reports 0x0.
    if (!window || width != options.width || height != options.height) {
        std::fprintf(stderr, "window-cpu: %s: no window of %dx%d (found %dx%d)\n", variant.name,
                     options.width, options.height, width, height);
        stop(child, 0);
        return false;
    }
    if (variant.isDemo) {
        // With no window manager to hand out the focus, the window is given it here; the pauses
        // keep the key presses apart.
        XSetInputFocus(display, window, RevertToNone, CurrentTime);
        sleepSeconds(0.2);
        for (int i = 0; i < scene; ++i) {
            sendKey(display, window, "BackSpace");
            sleepSeconds(0.05);
        }
    }
    // Keeps the cost of starting up and changing scenes out of the first readings.
    sleepSeconds(options.warmup);
    const std::string proc = "/proc/" + std::to_string(child);
    const double process0 = cpuSeconds(proc + "/stat");
    // On Linux the main thread's task id equals the process id, which gives this path.
    const double main0 = cpuSeconds(proc + "/task/" + std::to_string(child) + "/stat");
    const auto start = Clock::now();
    sleepSeconds(options.seconds);
    const double process1 = cpuSeconds(proc + "/stat");
    const double main1 = cpuSeconds(proc + "/task/" + std::to_string(child) + "/stat");
    // Divides by the time that really passed, as a sleep can overrun. 1.5 processor seconds over
    // 6.0 seconds print 0.2500; several busy threads can take the process figure above 1.
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // The window is closed only after the last readings, so the work of shutting down is not
    // counted.
    sendClose(display, window);
    stop(child, 5.0);
    if (process0 < 0 || process1 < 0) {
        std::fprintf(stderr, "window-cpu: %s ended early\n", variant.name);
        return false;
    }
    std::printf("%s %d %.4f %.4f\n", variant.name, run, (process1 - process0) / wall,
                (main1 - main0) / wall);
    std::fflush(stdout);
    return true;
}

// Whether any of a few rows of the window shows a pixel that is not black.
bool showsPicture(Display* display, Window window, int width, int height) {
    // Three full-width rows stand for the whole window, which keeps the check quick: a height of
    // 798 reads rows 199, 399 and 598.
    for (int row : {height / 4, height / 2, 3 * height / 4}) {
        XImage* image = XGetImage(display, window, 0, row, unsigned(width), 1, AllPlanes, ZPixmap);
        if (!image) {
            continue;
        }
        bool lit = false;
        for (int x = 0; x < width && !lit; ++x) {
            // Masks the pixel to its 24 colour bits, so padding bits cannot make black look lit.
            lit = (XGetPixel(image, x, 0) & 0xFFFFFF) != 0;
        }
        XDestroyImage(image);
        if (lit) {
            return true;
        }
    }
    return false;
}

// One start-up: from the exec to the first damage after which the window
// shows a picture, in milliseconds; negative on failure.
double measureStartup(Display* display, int damageEvent, const Options& options,
                      const Variant& variant, const std::string& folder) {
    // Asks for notice of new top-level windows before the child starts, so its window cannot be
    // created unseen.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True); // nothing of earlier runs is left to read
    const auto start = Clock::now();
    const pid_t child = spawn(variant.command, folder);
    const auto until = start + std::chrono::seconds(10);
    double milliseconds = -1;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    Window shown = 0;
    while (milliseconds < 0 && Clock::now() < until) {
        // Waits on the socket only when Xlib has no event queued, since poll cannot see events
        // already read. The 20 ms limit lets the loop check its ten-second deadline.
        if (!XPending(display)) {
            poll(&connection, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Taken before the pixels are read, so the time spent on reading them stays out of the
        // result.
        const auto at = Clock::now();
        // Damage is tracked from the window's creation, to catch its first drawing. Raw rectangles
        // report each drawing without the damage having to be cleared in between.
        if (event.type == CreateNotify &&
            event.xcreatewindow.parent == DefaultRootWindow(display)) {
            // Windows of the child's own that draw nothing (input-only ones) refuse it.
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
        } else if (event.type == damageEvent + XDamageNotify) {
            const Window window = reinterpret_cast<XDamageNotifyEvent&>(event).drawable;
            XWindowAttributes attributes{};
            // The size check passes over other windows, and a frame still black leaves the loop
            // waiting for later damage.
            if (XGetWindowAttributes(display, window, &attributes) &&
                attributes.width == options.width && attributes.height == options.height &&
                showsPicture(display, window, attributes.width, attributes.height)) {
                milliseconds = std::chrono::duration<double, std::milli>(at - start).count();
                shown = window;
            }
        }
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    // Without a picture there is no known window to ask, so the child gets no request and is
    // killed if it is still running after the grace period.
    if (shown) {
        sendClose(display, shown);
    }
    stop(child, 5.0);
    return milliseconds;
}

bool measureStartups(Display* display, const Options& options, const std::string& folder,
                     const std::string& trace) {
    // The server assigns the extension's event numbers at run time, so the base is asked for here
    // and passed on to measureStartup.
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "window-cpu: the X server has no Damage extension\n");
        return false;
    }
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    const std::string world = std::to_string(options.width - clientExtraWidth) + "x" +
                              std::to_string(options.height - clientExtraHeight);
    const std::vector<Variant> variants = {
        {"ours", demoTitle, {options.bin + "/verlet-demo"}, true},
        {"floor",
         floorTitle,
         {options.bin + "/bench/window-floor", "--size", size, "--world", world, "--trace", trace,
          "--no-mipmaps"},
         false},
    };
    // One run of each first, for warm caches.
    for (int run = -1; run < options.runs; ++run) {
        for (std::size_t i = 0; i < variants.size(); ++i) {
            // Reverses the order every other round, so that neither variant always runs first. Run
            // -1 counts as odd, because -1 % 2 is -1: it goes floor, ours; run 0 goes ours, floor.
            const std::size_t at = run % 2 == 0 ? i : variants.size() - 1 - i;
            const double ms = measureStartup(display, damageEvent, options, variants[at], folder);
            if (ms < 0) {
                std::fprintf(stderr, "window-cpu: %s showed no picture\n", variants[at].name);
                return false;
            }
            // The warm-up round is measured like the others, and a failure in it ends the program,
            // but its times are not printed.
            if (run >= 0) {
                std::printf("%s %d %.2f\n", variants[at].name, run, ms);
                std::fflush(stdout);
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: window-cpu --bin BUILD_DIR --assets DIR [--size WxH|default] "
                             "[--runs N] [--warmup S] [--seconds S] [--startup]\n");
        return 2;
    }
    std::string folder;
    if (!prepareFolder(options, &folder)) {
        std::fprintf(stderr, "window-cpu: cannot prepare the assets folder\n");
        // The folder may be partly filled when preparing fails, so it is removed here as well.
        removeFolder(folder);
        return 1;
    }
    const std::string world = std::to_string(options.width - clientExtraWidth) + "x" +
                              std::to_string(options.height - clientExtraHeight);
    // Lies in the temporary folder, so removeFolder deletes it with the rest. The 1200 steps last
    // about 20 seconds at the floor's 60 frames a second, beyond the default 3 seconds of warm-up
    // and 6 of measuring; after that the floor starts over.
    const std::string trace = folder + "/trace.csv";
    int status = 0;
    // The start-up's first frame shows scene 0 as built.
    const pid_t tracer = spawn({options.bin + "/verlet-trace", "--scene",
                                options.startup ? "0" : std::to_string(scene), "--width",
                                std::to_string(options.width - clientExtraWidth), "--height",
                                std::to_string(options.height - clientExtraHeight), "--steps",
                                options.startup ? "0" : "1200"},
                               folder, -1, trace.c_str());
    // The trace has to be complete before a floor reads it, and the tracer's own work must not
    // overlap the measurements.
    waitpid(tracer, &status, 0);
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    const std::string floorBin = options.bin + "/bench/window-floor";
    const std::vector<Variant> variants = {
        {"ours", demoTitle, {options.bin + "/verlet-demo"}, true},
        {"floor",
         floorTitle,
         {floorBin, "--size", size, "--world", world, "--trace", trace},
         false},
        {"floor-persistent",
         floorTitle,
         {floorBin, "--size", size, "--world", world, "--trace", trace, "--persistent"},
         false},
    };
    // Room for the window and its frame.
    const pid_t server = startXvfb(options.width + 200, options.height + 200);
    // A null name makes Xlib read DISPLAY, which startXvfb has just set, so the server has to be
    // started first.
    Display* display = server > 0 ? XOpenDisplay(nullptr) : nullptr;
    XSetErrorHandler(ignoreXError);
    bool ok = display != nullptr;
    if (ok && options.startup) {
        ok = measureStartups(display, options, folder, trace);
    }
    // The first failed run ends all the remaining ones, since ok guards both loops. Three variants
    // go 0, 1, 2 in even runs and 2, 1, 0 in odd ones.
    for (int run = 0; ok && !options.startup && run < options.runs; ++run) {
        for (std::size_t i = 0; ok && i < variants.size(); ++i) {
            const std::size_t at = run % 2 == 0 ? i : variants.size() - 1 - i;
            ok = measure(display, options, variants[at], folder, run);
        }
    }
    // The connection is closed while the server still runs; then the server gets SIGTERM and up to
    // five seconds to end.
    if (display) {
        XCloseDisplay(display);
    }
    if (server > 0) {
        kill(server, SIGTERM);
        stop(server, 5.0);
    }
    // Comes last, when the programs that used the folder have been stopped.
    removeFolder(folder);
    return ok ? 0 : 1;
}
