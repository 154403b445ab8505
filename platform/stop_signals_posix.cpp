// The first signal is kept (stopSignalReceived), and the window layer turns it
// into a close, which starts the normal shutdown, the next time it looks for
// events: also when it came before the window existed. It is passed by a pipe
// to a watchdog thread, which wakes an event loop blocked in SDL with SDL's
// quit event as soon as SDL's events exist, and then gives the program 2 s to
// end. Where no watchdog thread could be made, an alarm gives the 2 s.
// Everything that runs in the signal handler, or after the program is found
// stuck, is a plain system call: nothing may wait on a lock the stuck call
// holds.

#include "platform/stop_signals.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <initializer_list>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int graceSeconds = 2;
// GNU timeout sends its signal to the program and then to its whole group,
// so one request can arrive twice at once: only a second one that comes this
// much later ends the program at once.
constexpr long long secondSignalAfterNs = 500'000'000;
// How long the watchdog waits for SDL's events to exist before its grace
// begins anyway: start-up before the window takes far less.
constexpr int eventsWaitSeconds = 10;

const char* programName = "program";
std::atomic<int> firstSignal{0};
std::atomic<long long> firstSignalNs{0};
bool watchdogRunning = false;
int wakePipe[2] = {-1, -1};

long long monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void writeText(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(2, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The decimal digits of value into text, which holds at least 12 bytes.
void formatNumber(long value, char* text) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < 11);
    for (int i = 0; i < count; ++i) {
        text[i] = digits[count - 1 - i];
    }
    text[count] = '\0';
}

// A child the program started and still waits for (the error box is drawn by
// one) would stay on the screen without it: it goes too. Only the main thread
// starts children; its list is read with plain system calls.
void endChildren() {
    char path[64] = "/proc/self/task/";
    formatNumber(static_cast<long>(getpid()), path + std::strlen(path));
    std::strcat(path, "/children");
    const int list = open(path, O_RDONLY | O_CLOEXEC);
    if (list < 0) {
        return;
    }
    char text[512];
    const ssize_t length = read(list, text, sizeof text - 1);
    close(list);
    long pid = 0;
    for (ssize_t i = 0; i <= length; ++i) {
        if (i < length && text[i] >= '0' && text[i] <= '9') {
            pid = pid * 10 + (text[i] - '0');
        } else if (pid > 0) {
            // Reaped here: orphaned, it might find no one to reap it.
            kill(static_cast<pid_t>(pid), SIGKILL);
            waitpid(static_cast<pid_t>(pid), nullptr, 0);
            pid = 0;
        }
    }
}

[[noreturn]] void endAtOnce(const char* before, int signalNumber, const char* after) {
    writeText(programName);
    writeText(before);
    writeText(stopSignalName(signalNumber));
    writeText(after);
    endChildren();
    _exit(1);
}

void onGraceOver(int) {
    endAtOnce(": stopped by ", firstSignal.load(),
              ": it had not ended 2 s after being asked to.\n");
}

void onStopSignal(int signalNumber) {
    const int savedErrno = errno;
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signalNumber)) {
        firstSignalNs.store(monotonicNs());
        const char byte = 1;
        if (!watchdogRunning) {
            alarm(graceSeconds); // onGraceOver
        } else if (write(wakePipe[1], &byte, 1) != 1) {
            // Without the watchdog nothing would end a stuck program.
            endAtOnce(": stopped by ", signalNumber, ".\n");
        }
    } else if (monotonicNs() - firstSignalNs.load() >= secondSignalAfterNs) {
        endAtOnce(": stopped at once by a second ", signalNumber, ".\n");
    }
    errno = savedErrno;
}

// SDL's quit event starts the normal shutdown. Pushed on a thread of its own:
// should a stuck main thread hold SDL's event lock, only this one waits on it.
// A signal that came before SDL's events existed waits for them: the window
// layer also finds it by itself once its window exists.
void* pushQuit(void*) {
    for (int tries = eventsWaitSeconds * 100; tries > 0 && !SDL_WasInit(SDL_INIT_EVENTS); --tries) {
        timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    return nullptr;
}

void* watchdog(void*) {
    char byte = 0;
    while (read(wakePipe[0], &byte, 1) != 1) {
        if (errno != EINTR) {
            return nullptr;
        }
    }
    pthread_t pusher;
    if (pthread_create(&pusher, nullptr, pushQuit, nullptr) == 0) {
        pthread_detach(pusher);
    }
    // The grace begins once there is an event loop to end.
    for (int tries = eventsWaitSeconds * 100; tries > 0 && !SDL_WasInit(SDL_INIT_EVENTS); --tries) {
        timespec pause{0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    timespec left{graceSeconds, 0};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
    endAtOnce(": stopped by ", firstSignal.load(),
              ": it had not ended 2 s after being asked to.\n");
}

// A child the program starts (the error box is drawn by one, or by a program
// one of them runs) is ended when the program ends, however it ends: killed
// with SIGKILL too, or while the watchdog ends it just as the box starts
// another child.
// Only the program's own children: what they start in turn is theirs.
pid_t parentOfChildren = 0;
pid_t forkingProcess = 0;

void noteForkingProcess() {
    forkingProcess = getpid();
}

void endWithParent() {
    if (forkingProcess != parentOfChildren) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parentOfChildren) {
        _exit(1); // the program ended already
    }
}

// The program's own code lies between these two symbols of the linker's.
extern "C" char __executable_start;
extern "C" char etext;

const char* crashName(int signalNumber) {
    switch (signalNumber) {
    case SIGSEGV:
        return "SIGSEGV (an access to memory it may not touch)";
    case SIGBUS:
        return "SIGBUS (an access to memory that is not there)";
    case SIGILL:
        return "SIGILL (an instruction the processor does not know)";
    case SIGFPE:
        return "SIGFPE (an arithmetic fault)";
    case SIGABRT:
        return "SIGABRT (it gave up on itself)";
    default:
        return "a signal";
    }
}

// Where the fault happened: the instruction of the interrupted context.
bool inProgramCode(const void* context) {
#if defined(__x86_64__)
    const auto* machine = static_cast<const ucontext_t*>(context);
    const auto at = reinterpret_cast<const char*>(machine->uc_mcontext.gregs[REG_RIP]);
    return at >= &__executable_start && at < &etext;
#else
    (void)context;
    return false;
#endif
}

// One line, the error box's child ended, and then the signal's own ending
// (a core, and the status a shell shows for it), with plain system calls
// only: the program's state may be anything now.
void onCrash(int signalNumber, siginfo_t*, void* context) {
    writeText(programName);
    writeText(": crashed with ");
    writeText(crashName(signalNumber));
    writeText(inProgramCode(context) ? " in the program's own code.\n"
                                     : " in a library it called (or sent from outside).\n");
    endChildren();
    signal(signalNumber, SIG_DFL);
    // A fault comes back when its instruction runs again; a signal sent by
    // raise or kill comes back once the handler returns.
    raise(signalNumber);
}

void reportCrashes() {
    // On a stack of its own, so that an overflowed stack is reported too.
    static char crashStack[64 * 1024];
    stack_t stack{};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        sigaction(signalNumber, &action, nullptr);
    }
}

} // namespace

void watchStopSignals(const char* name) {
    programName = name;
    parentOfChildren = getpid();
    reportCrashes();
    pthread_atfork(noteForkingProcess, nullptr, endWithParent);
    // The watchdog never takes a signal itself: it blocks them all before
    // it starts, and so it may sleep through the grace period undisturbed.
    // Without it (no thread could be made, as under a limit of one process)
    // the handler keeps the request and an alarm gives the grace.
    if (pipe2(wakePipe, O_CLOEXEC) == 0) {
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        pthread_t thread;
        watchdogRunning = pthread_create(&thread, nullptr, watchdog, nullptr) == 0;
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        if (watchdogRunning) {
            pthread_detach(thread);
        }
    }
    if (!watchdogRunning) {
        struct sigaction alarmAction {};
        alarmAction.sa_handler = onGraceOver;
        sigemptyset(&alarmAction.sa_mask);
        sigaction(SIGALRM, &alarmAction, nullptr);
    }
    // SDL leaves a signal alone once it has a handler, so this one stays.
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        sigaction(signalNumber, &action, nullptr);
    }
}

int stopSignalReceived() {
    return firstSignal.load();
}

const char* stopSignalName(int signalNumber) {
    switch (signalNumber) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    case SIGQUIT:
        return "SIGQUIT";
    default:
        return "a signal";
    }
}
