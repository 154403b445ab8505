// The real program (verlet-demo) on an X server of the test's own, and what
// happens when its display goes away under it: the server dies, the server
// drops the program as a client, another client destroys its window. And a
// display on which no OpenGL window can be made.
//
// The program's sound goes to OpenAL Soft's "wave" device, which writes the
// sizes into its file's header only when the device is closed: a complete
// header shows that the program closed its sound device on the way out.

#include "tests/app/x_client.h"
#include "tests/app/x_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint32_t littleEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// Whether a process of the group still runs. A zombie is dead: reaping it
// is its new parent's business, and where that is a container's first process
// it may never happen.
bool groupHasLiveProcess(pid_t group) {
    DIR* processes = opendir("/proc");
    if (!processes) {
        return kill(-group, 0) == 0;
    }
    bool live = false;
    while (const dirent* entry = readdir(processes)) {
        const std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        const std::size_t end = stat.rfind(')');
        char state = 0;
        int parent = 0, processGroup = 0;
        if (end != std::string::npos &&
            std::sscanf(stat.c_str() + end + 1, " %c %d %d", &state, &parent, &processGroup) == 3 &&
            processGroup == group && state != 'Z' && state != 'X') {
            live = true;
        }
    }
    closedir(processes);
    return live;
}

struct Ending {
    bool ended = false; // false: still running when the test gave up on it
    int exitCode = -1;
    double seconds = 0;     // from the cause to the end
    bool groupGone = false; // nothing of the program's process group is left
};

class DemoOnItsOwnDisplay : public ::testing::Test {
  protected:
    std::string folder;
    pid_t demo = -1;

    void SetUp() override {
        char pattern[] = "/tmp/verlet-display-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::ofstream(folder + "/alsoft.conf")
            << "[general]\ndrivers=wave\n[wave]\nfile=" << folder << "/sound.wav\n";
    }
    void TearDown() override {
        if (demo > 0) {
            kill(-demo, SIGKILL);
            waitpid(demo, nullptr, 0);
        }
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    // In the default assets folder (or another), in a process group of its own;
    // its standard error goes to a file, or is closed. Then environment
    // changes what it is started with.
    void startDemo(const std::string& display, const std::function<void()>& environment = {},
                   const std::string& assets = VERLET_ASSETS_DIR, bool errorsClosed = false) {
        demo = fork();
        if (demo == 0) {
            setpgid(0, 0);
            const int errors = open((folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT, 0644);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(errors, 2);
            dup2(quiet, 1);
            close(errors);
            close(quiet);
            if (errorsClosed) {
                close(2);
            }
            setenv("DISPLAY", display.c_str(), 1);
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
            setenv("LP_NUM_THREADS", "2", 1);
            if (environment) {
                environment();
            }
            if (chdir(assets.c_str()) == 0) {
                execl(VERLET_DEMO, VERLET_DEMO, static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        setpgid(demo, demo);
    }

    // A copy of the default assets whose settings have one text replaced.
    std::string editedAssets(const std::string& from, const std::string& to) {
        const std::string assets = folder + "/assets";
        std::system(("cp -r '" VERLET_ASSETS_DIR "' '" + assets + "'").c_str());
        std::string settings = readFile(assets + "/gamesettings.xml");
        const std::size_t at = settings.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            settings.replace(at, from.size(), to);
        }
        std::ofstream(assets + "/gamesettings.xml") << settings;
        return assets;
    }

    // The error box is drawn by a child of the program, started once the
    // box's text is on standard error: it is up once that child has been
    // running a while.
    bool waitForBox() {
        const std::string children =
            "/proc/" + std::to_string(demo) + "/task/" + std::to_string(demo) + "/children";
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        auto boxChild = [&] { return !errors().empty() && !readFile(children).empty(); };
        while (Clock::now() < deadline && waitpid(demo, nullptr, WNOHANG) == 0) {
            if (boxChild()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (boxChild()) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits for the program's window to show, then lets it run frames a while.
    unsigned long waitForWindow(XClient* x) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        unsigned long window = 0;
        while (!(window = findShownWindow(x, "Verlet Demo")) && Clock::now() < deadline &&
               waitpid(demo, nullptr, WNOHANG) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return window;
    }

    // A program that never ends by itself is killed after the hang guard.
    Ending waitForEnd(Clock::time_point cause) {
        Ending ending;
        const auto guard = cause + std::chrono::seconds(10);
        int status = 0;
        while (!ending.ended && Clock::now() < guard) {
            if (waitpid(demo, &status, WNOHANG) == demo) {
                ending.ended = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ending.seconds = std::chrono::duration<double>(Clock::now() - cause).count();
        if (ending.ended) {
            ending.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // A child the program ended may take a moment to go.
            const auto gone = Clock::now() + std::chrono::seconds(2);
            while (!(ending.groupGone = !groupHasLiveProcess(demo)) && Clock::now() < gone) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            demo = -1;
        }
        return ending;
    }

    std::string errors() const { return readFile(folder + "/stderr.txt"); }

    // Until the program has its own handler for the signal (SigCgt in /proc).
    bool waitForHandler(int signalNumber) {
        const std::string status = "/proc/" + std::to_string(demo) + "/status";
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            std::istringstream lines(readFile(status));
            std::string line;
            while (std::getline(lines, line)) {
                if (line.rfind("SigCgt:", 0) == 0 &&
                    (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1) & 1)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // The "wave" device puts the real RIFF size into the header at close.
    bool soundDeviceClosed() const {
        const std::string wav = readFile(folder + "/sound.wav");
        return wav.size() > 44 && littleEndian32(wav, 4) == wav.size() - 8;
    }
};

} // namespace

TEST_F(DemoOnItsOwnDisplay, EndsCleanlyWhenTheDisplayGoesAway) {
    struct Case {
        const char* name;
        std::function<void(XServer*, XClient*, unsigned long window)> cause;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"the X server dies",
         [](XServer* server, XClient* x, unsigned long) {
             closeXClient(x); // while it can still be closed
             stopXServer(server, SIGKILL);
         },
         1, "Lost the connection to the display.\n"},
        {"the server drops the program (a window kill)",
         [](XServer*, XClient* x, unsigned long window) {
             killClientOf(x, window);
             closeXClient(x);
         },
         1, "Lost the connection to the display.\n"},
        // What a close from outside does where no window manager asks first.
        {"another client destroys the window",
         [](XServer*, XClient* x, unsigned long window) {
             destroyWindowOf(x, window);
             closeXClient(x);
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server = startXServer(1280, 1024, 24);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        XClient* x = openXClient(server.display.c_str());
        ASSERT_NE(x, nullptr);
        startDemo(server.display);
        const unsigned long window = waitForWindow(x);
        ASSERT_NE(window, 0u) << errors();

        c.cause(&server, x, window);
        const Ending ending = waitForEnd(Clock::now());
        EXPECT_TRUE(ending.ended) << "still running " << ending.seconds << " s later";
        EXPECT_EQ(ending.exitCode, c.exitCode);
        EXPECT_EQ(errors(), c.message);
        EXPECT_TRUE(ending.groupGone) << "a process of the program was left behind";
        EXPECT_TRUE(soundDeviceClosed());
        std::printf("[ measured ] %s: ended %.3f s later\n", c.name, ending.seconds);

        stopXServer(&server, SIGTERM);
        std::remove((folder + "/stderr.txt").c_str());
        std::remove((folder + "/sound.wav").c_str());
    }
}

TEST_F(DemoOnItsOwnDisplay, ADisplayWithoutOpenGlSaysSo) {
    XServer server = startXServer(1280, 1024, 8); // Xvfb offers no GLX at 8 bits
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    startDemo(server.display);
    const Ending ending = waitForEnd(Clock::now());
    EXPECT_TRUE(ending.ended);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_EQ(errors(), "Cannot create the main window: the display offers no OpenGL visual.\n"
                        "SDL's x11 driver on DISPLAY=" +
                            server.display + ": GLX is not supported\n");
    stopXServer(&server, SIGTERM);
}

// Each way of not getting a window says, on the line after the reason, what
// was tried and why it failed. X11 runs here; Wayland does not.
TEST_F(DemoOnItsOwnDisplay, EachDisplayFailureSaysWhatWasTried) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string runtime = folder; // holds no Wayland socket
    struct Case {
        const char* name;
        std::function<void()> environment;
        std::string reason, detail;
    };
    const Case cases[] = {
        {"an unknown driver", [] { setenv("SDL_VIDEODRIVER", "bogus", 1); }, "no display",
         "SDL started none of the video drivers bogus (DISPLAY=" + server.display +
             ", WAYLAND_DISPLAY=(unset)): bogus not available"},
        {"a display with no server",
         [] {
             setenv("DISPLAY", ":6789", 1);
             unsetenv("XDG_RUNTIME_DIR");
         },
         "no display",
         "x11 could not open DISPLAY=:6789; no Wayland socket can be found (WAYLAND_DISPLAY is not "
         "set and XDG_RUNTIME_DIR is not an absolute path); SDL fell back to its \"offscreen\" "
         "driver, which shows no window"},
        {"a relative Wayland display without a runtime folder",
         [] {
             unsetenv("DISPLAY");
             setenv("WAYLAND_DISPLAY", "wayland-7", 1);
             unsetenv("XDG_RUNTIME_DIR");
         },
         "no display",
         "DISPLAY is not set; no Wayland socket can be found (WAYLAND_DISPLAY is relative and "
         "XDG_RUNTIME_DIR is not an absolute path); SDL fell back to its \"offscreen\" driver, "
         "which shows no window"},
        {"Wayland asked for while only X11 runs",
         [runtime] {
             setenv("SDL_VIDEODRIVER", "wayland", 1);
             setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
         },
         "no display",
         "SDL_VIDEODRIVER=wayland asks for Wayland alone, and no Wayland compositor answered at "
         "wayland-0"},
        {"no OpenGL library", [] { setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1", 1); },
         "no OpenGL library could be loaded",
         "SDL's x11 driver on DISPLAY=" + server.display +
             ": Failed loading /nonexistent/libGL.so.1: /nonexistent/libGL.so.1: cannot open "
             "shared "
             "object file: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDemo(server.display, c.environment);
        const Ending ending = waitForEnd(Clock::now());
        demo = -1;
        EXPECT_TRUE(ending.ended);
        EXPECT_EQ(ending.exitCode, 1);
        EXPECT_EQ(errors(), "Cannot create the main window: " + c.reason + ".\n" + c.detail + "\n");
        std::remove((folder + "/stderr.txt").c_str());
    }
    stopXServer(&server, SIGTERM);
}

// SIGTERM, SIGINT and SIGHUP start the normal shutdown. A program stuck in a
// call that does not return (here the modal error box, as a sound or window
// server that stopped answering would) is ended 2 s later with exit code 1
// and one line, its box with it; a second signal ends it at once. A closed
// standard error is no descriptor a library can take over.
TEST_F(DemoOnItsOwnDisplay, AskedToStopItEndsWithinTwoSeconds) {
    struct Case {
        const char* name;
        const char* from; // the settings' text replaced, to ...
        const char* to;
        bool errorsClosed;
        bool boxUp; // the signals come once the error box shows, else once the window does
        std::vector<int> signals;
        int exitCode;
        std::string lastLine; // of stderr; empty: stderr stays empty
        double seconds;       // the most it may take from the first signal
        int gapMs = 50;       // between two signals
    };
    const Case cases[] = {
        {"SIGTERM while it runs", "", "", false, false, {SIGTERM}, 0, "", 1.5},
        {"two SIGTERMs 5 ms apart while it runs, as GNU timeout sends them",
         "",
         "",
         false,
         false,
         {SIGTERM, SIGTERM},
         0,
         "",
         1.5,
         5},
        {"SIGHUP while it runs", "", "", false, false, {SIGHUP}, 0, "", 1.5},
        {"SIGTERM with standard error closed and a sound row's file missing",
         "bounce.wav",
         "gone.wav",
         true,
         false,
         {SIGTERM},
         0,
         "",
         1.5},
        {"SIGINT while the error box is up",
         "stick.png",
         "gone.png",
         false,
         true,
         {SIGINT},
         1,
         "verlet-demo: stopped by SIGINT: it had not ended 2 s after being asked to.\n",
         3.5},
        {"two SIGTERMs 0.6 s apart while the error box is up",
         "stick.png",
         "gone.png",
         false,
         true,
         {SIGTERM, SIGTERM},
         1,
         "verlet-demo: stopped at once by a second SIGTERM.\n",
         1.5, // the 0.6 s gap is waited after each signal
         600},
        {"two SIGTERMs 50 ms apart while the error box is up: one request",
         "stick.png",
         "gone.png",
         false,
         true,
         {SIGTERM, SIGTERM},
         1,
         "verlet-demo: stopped by SIGTERM: it had not ended 2 s after being asked to.\n",
         3.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XServer server = startXServer(1280, 1024, 24);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        XClient* x = openXClient(server.display.c_str());
        ASSERT_NE(x, nullptr);
        startDemo(server.display, {}, *c.from ? editedAssets(c.from, c.to) : VERLET_ASSETS_DIR,
                  c.errorsClosed);
        const bool shown = c.boxUp ? waitForBox() : waitForWindow(x) != 0;
        closeXClient(x);
        EXPECT_TRUE(shown) << errors();
        if (!shown) {
            stopXServer(&server, SIGTERM);
            continue;
        }

        const auto first = Clock::now();
        for (int signalNumber : c.signals) {
            kill(demo, signalNumber);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
        }
        const Ending ending = waitForEnd(first);
        EXPECT_TRUE(ending.ended) << "still running " << ending.seconds << " s later";
        EXPECT_EQ(ending.exitCode, c.exitCode);
        EXPECT_LE(ending.seconds, c.seconds);
        EXPECT_TRUE(ending.groupGone) << "a process of the program was left behind";
        const std::string text = errors();
        if (c.lastLine.empty()) {
            EXPECT_EQ(text, "");
            EXPECT_TRUE(soundDeviceClosed());
        } else {
            ASSERT_GE(text.size(), c.lastLine.size()) << text;
            EXPECT_EQ(text.substr(text.size() - c.lastLine.size()), c.lastLine) << text;
        }
        std::printf("[ measured ] %s: ended %.3f s after the first signal\n", c.name,
                    ending.seconds);

        stopXServer(&server, SIGTERM);
        std::system(("rm -rf '" + folder + "/assets'").c_str());
        std::remove((folder + "/stderr.txt").c_str());
        std::remove((folder + "/sound.wav").c_str());
    }
}

// A stop request that comes while the program starts, before its window or
// its event loop exist, is kept and ends it normally once they do. The times
// count from the moment the program takes the signals (its handler shows in
// /proc); before that the signal ends it as it ends any process.
TEST_F(DemoOnItsOwnDisplay, AStopRequestDuringStartUpEndsItNormally) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    struct Case {
        int delayMs;
        int signalNumber;
    };
    const Case cases[] = {{0, SIGTERM},  {5, SIGINT},    {10, SIGHUP},  {15, SIGTERM},
                          {20, SIGINT},  {30, SIGHUP},   {50, SIGTERM}, {100, SIGINT},
                          {150, SIGHUP}, {200, SIGTERM}, {300, SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delayMs) + " ms, signal " + std::to_string(c.signalNumber));
        startDemo(server.display);
        ASSERT_TRUE(waitForHandler(c.signalNumber));
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
        const auto sent = Clock::now();
        kill(demo, c.signalNumber);
        const Ending ending = waitForEnd(sent);
        EXPECT_TRUE(ending.ended) << "still running " << ending.seconds << " s later";
        EXPECT_EQ(ending.exitCode, 0) << errors();
        EXPECT_EQ(errors().find("stopped"), std::string::npos) << errors();
        EXPECT_LT(ending.seconds, 2.0);
        std::printf("[ measured ] %d ms: ended normally %.3f s after the signal\n", c.delayMs,
                    ending.seconds);
        std::remove((folder + "/stderr.txt").c_str());
    }
    stopXServer(&server, SIGTERM);
}

// GNU timeout sends its signal to the program and then to the program's
// group: one request, which ends the program normally, every time.
TEST_F(DemoOnItsOwnDisplay, GnuTimeoutEndsItNormally) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        startDemo(server.display, [] {
            if (chdir(VERLET_ASSETS_DIR) == 0) {
                execlp("timeout", "timeout", "--preserve-status", "1", VERLET_DEMO,
                       static_cast<char*>(nullptr));
            }
            _exit(127);
        });
        const Ending ending = waitForEnd(Clock::now());
        EXPECT_TRUE(ending.ended);
        EXPECT_EQ(ending.exitCode, 0) << errors();
        EXPECT_EQ(errors().find("stopped"), std::string::npos) << errors();
        std::remove((folder + "/stderr.txt").c_str());
    }
    stopXServer(&server, SIGTERM);
}

// With one process allowed (as an unprivileged user, where the test can
// become one) no thread can be made: not the stop watchdog, not the sound's,
// not the OpenGL driver's, which then waits for ever for its own. A stop
// request still ends the program, 2 s later, with exit code 1 and the line.
TEST_F(DemoOnItsOwnDisplay, OneProcessAllowedAStopRequestStillEndsIt) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    startDemo(server.display, [] {
        if (getuid() == 0) {
            (void)!setgid(65534);
            (void)!setuid(65534);
        }
        const rlimit one{1, 1};
        setrlimit(RLIMIT_NPROC, &one);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto sent = Clock::now();
    kill(demo, SIGTERM);
    const Ending ending = waitForEnd(sent);
    EXPECT_TRUE(ending.ended) << "still running " << ending.seconds << " s later";
    const std::string text = errors();
    if (ending.exitCode == 0) {
        std::printf("[ measured ] ended normally %.3f s after the signal\n", ending.seconds);
    } else {
        EXPECT_EQ(ending.exitCode, 1);
        EXPECT_NE(text.find("verlet-demo: stopped by SIGTERM: it had not ended 2 s after being "
                            "asked to.\n"),
                  std::string::npos)
            << text;
        EXPECT_LT(ending.seconds, 3.0);
        std::printf("[ measured ] stuck, ended by the alarm %.3f s after the signal\n",
                    ending.seconds);
    }
    stopXServer(&server, SIGTERM);
}

// A crash says so in one line, takes the error box's child with it, and ends
// the program as the signal ends any: here faults injected into a library it
// calls (crash_shim.c, in front of SDL's event poll), and a crash with the
// error box up.
TEST_F(DemoOnItsOwnDisplay, ACrashSaysSoInOneLine) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    struct Case {
        const char* how; // VERLET_TEST_CRASH; empty: SIGSEGV sent while the box is up
        int signalNumber;
        const char* line;
    };
    const Case cases[] = {
        {"segv", SIGSEGV,
         "crashed with SIGSEGV (an access to memory it may not touch) in a "
         "library it called"},
        {"bus", SIGBUS,
         "crashed with SIGBUS (an access to memory that is not there) in a "
         "library it called"},
        {"ill", SIGILL,
         "crashed with SIGILL (an instruction the processor does not know) in a "
         "library it called"},
        {"fpe", SIGFPE, "crashed with SIGFPE (an arithmetic fault) in a library it called"},
        {"abort", SIGABRT, "crashed with SIGABRT (it gave up on itself)"},
        {"", SIGSEGV, "crashed with SIGSEGV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.how ? c.how : "box up");
        const std::string how = c.how;
        if (how.empty()) {
            startDemo(server.display, {}, editedAssets("stick.png", "gone.png"));
            ASSERT_TRUE(waitForBox()) << errors();
            kill(demo, SIGSEGV);
        } else {
            startDemo(server.display, [how] {
                setenv("LD_PRELOAD", CRASH_SHIM, 1);
                setenv("VERLET_TEST_CRASH", how.c_str(), 1);
            });
        }
        const Ending ending = waitForEnd(Clock::now());
        EXPECT_TRUE(ending.ended);
        EXPECT_EQ(ending.exitCode, 128 + c.signalNumber) << errors();
        EXPECT_TRUE(ending.groupGone) << "a process of the program was left behind";
        const std::string text = errors();
        const std::string line = std::string("verlet-demo: ") + c.line;
        EXPECT_NE(text.find(line), std::string::npos) << text;
        EXPECT_EQ(text.find(line), text.rfind("verlet-demo: crashed")) << text;
        std::system(("rm -rf '" + folder + "/assets'").c_str());
        std::remove((folder + "/stderr.txt").c_str());
    }
    stopXServer(&server, SIGTERM);
}

// Each reason is told: no sound device gives one line that says why, and too
// few file descriptors are told as such, not as a missing display.
TEST_F(DemoOnItsOwnDisplay, EveryReasonIsTold) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string noDevice = folder + "/no-device.conf";
    std::ofstream(noDevice) << "[general]\ndrivers=nosuchdriver\n";
    struct Case {
        const char* name;
        std::function<void()> environment;
        bool runs; // a window comes, and SIGTERM ends it
        int exitCode;
        std::string firstLine;
    };
    const Case cases[] = {
        {"no sound device", [noDevice] { setenv("ALSOFT_CONF", noDevice.c_str(), 1); }, true, 0,
         "Sound is off: the sound library found no output: no sound server answered and no "
         "sound card could be opened."},
        {"one file descriptor more than it has open",
         [] {
             rlimit few{0, 0};
             if (DIR* open = opendir("/proc/self/fd")) {
                 while (readdir(open)) {
                     ++few.rlim_cur; // ".", ".." and the listing's own stand for the one more
                 }
                 closedir(open);
             }
             few.rlim_cur -= 2;
             few.rlim_max = few.rlim_cur;
             setrlimit(RLIMIT_NOFILE, &few);
         },
         false, 1, "Cannot create the main window: too few file descriptors: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDemo(server.display, c.environment);
        if (c.runs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
            kill(demo, SIGTERM);
        }
        const Ending ending = waitForEnd(Clock::now());
        EXPECT_TRUE(ending.ended);
        EXPECT_EQ(ending.exitCode, c.exitCode) << errors();
        const std::string text = errors();
        EXPECT_EQ(text.substr(0, c.firstLine.size()), c.firstLine) << text;
        if (c.runs) {
            EXPECT_EQ(text, c.firstLine + "\n");
        }
        std::remove((folder + "/stderr.txt").c_str());
    }
    stopXServer(&server, SIGTERM);
}

// A screen smaller than the window: the window is made smaller to fit, its
// shape kept and the frame presented scaled down into it, and its caption
// (the frame's top, above the client area) stays on the screen. A screen it
// fits on leaves it as it is.
TEST_F(DemoOnItsOwnDisplay, TheWindowFitsTheScreen) {
    struct Case {
        int width, height;
        bool fits;
    };
    const Case cases[] = {{1920, 1080, true}, {1366, 768, false}, {1280, 720, false}};
    int fullWidth = 0, fullHeight = 0; // the client area where it fits
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        XServer server = startXServer(c.width, c.height, 24);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        XClient* x = openXClient(server.display.c_str());
        ASSERT_NE(x, nullptr);
        startDemo(server.display);
        const unsigned long window = waitForWindow(x);
        ASSERT_NE(window, 0u) << errors();
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_TRUE(windowOnScreen(x, window, &left, &top, &width, &height));
        std::printf("[ measured ] %dx%d screen: client %dx%d at %d,%d\n", c.width, c.height, width,
                    height, left, top);
        if (c.fits) {
            EXPECT_GE(width, 1024);
            EXPECT_GE(height, 768);
            fullWidth = width;
            fullHeight = height;
        } else {
            EXPECT_GE(left, 0);
            EXPECT_GT(top, 0); // room for the caption
            EXPECT_LE(left + width, c.width);
            EXPECT_LE(top + height, c.height);
            EXPECT_LT(height, fullHeight);
            EXPECT_NEAR(double(width) / height, double(fullWidth) / fullHeight, 0.01);
        }
        // The whole frame is drawn: its top (the background) and its bottom
        // rows (the floor) both show.
        auto drawn = [&] {
            return windowBrightness(x, window, 2) > 20.0 &&
                   windowBrightness(x, window, height - 2) > 5.0;
        };
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!drawn() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(drawn()) << windowBrightness(x, window, 2) << " at the top, "
                             << windowBrightness(x, window, height - 2) << " at the bottom";
        closeXClient(x);
        kill(demo, SIGTERM);
        const Ending ending = waitForEnd(Clock::now());
        EXPECT_EQ(ending.exitCode, 0) << errors();
        stopXServer(&server, SIGTERM);
    }
}

// A Wayland compositor that stopped answering (here a socket that is listened
// on and never read, as a stopped compositor's is) is passed over after a
// short wait, and the program goes on with X11.
TEST_F(DemoOnItsOwnDisplay, AWaylandCompositorThatDoesNotAnswerIsPassedOver) {
    const std::string socketPath = folder + "/wayland-stuck";
    const int stuck = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(stuck, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(stuck, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(stuck, 8), 0);

    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    XClient* x = openXClient(server.display.c_str());
    ASSERT_NE(x, nullptr);
    const auto started = Clock::now();
    startDemo(server.display, [this] {
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("WAYLAND_DISPLAY", "wayland-stuck", 1);
    });
    const bool shown = waitForWindow(x) != 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    closeXClient(x);
    EXPECT_TRUE(shown) << errors();
    std::printf("[ measured ] the window showed %.3f s after the start\n", seconds);
    kill(demo, SIGTERM);
    const Ending ending = waitForEnd(Clock::now());
    EXPECT_TRUE(ending.ended);
    EXPECT_EQ(ending.exitCode, 0);
    EXPECT_EQ(errors(), "");
    stopXServer(&server, SIGTERM);
    close(stuck);
}

// The error box is drawn by a child process, which loses the display too:
// the loss is told once, by the program.
TEST_F(DemoOnItsOwnDisplay, TheDisplayLostUnderTheErrorBoxIsToldOnce) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    startDemo(server.display, {}, editedAssets("stick.png", "gone.png"));
    const bool shown = waitForBox();
    EXPECT_TRUE(shown) << errors();
    stopXServer(&server, SIGKILL);
    if (!shown) {
        return;
    }
    const Ending ending = waitForEnd(Clock::now());
    EXPECT_TRUE(ending.ended);
    EXPECT_EQ(ending.exitCode, 1);
    EXPECT_TRUE(ending.groupGone) << "a process of the program was left behind";
    // SDL then tries its other box (zenity), which may complain on its own line.
    const std::string text = errors();
    const std::string lost = "Lost the connection to the display.\n";
    EXPECT_EQ(text.rfind("Cannot load sprite \"stick\".\n", 0), 0u) << text;
    EXPECT_NE(text.find(lost), std::string::npos) << text;
    EXPECT_EQ(text.find(lost), text.rfind(lost)) << text;
}

// The error box's process is ended with the program, however the program
// ends: killed with SIGKILL too, where no handler of the program runs.
TEST_F(DemoOnItsOwnDisplay, KilledWithItsErrorBoxUpItLeavesNoBox) {
    XServer server = startXServer(1280, 1024, 24);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    startDemo(server.display, {}, editedAssets("stick.png", "gone.png"));
    const bool shown = waitForBox();
    EXPECT_TRUE(shown) << errors();
    if (shown) {
        kill(demo, SIGKILL);
        const Ending ending = waitForEnd(Clock::now());
        EXPECT_TRUE(ending.ended);
        EXPECT_EQ(ending.exitCode, 128 + SIGKILL);
        EXPECT_TRUE(ending.groupGone) << "the error box was left behind";
    }
    stopXServer(&server, SIGTERM);
}
