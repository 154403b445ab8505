// The SDL backend turns SDL's events into the window core's messages: events
// pushed into SDL's queue (SDL_PushEvent) under the offscreen driver come out
// of the message loop as the program would see them.

#include "platform/window/activation.h"
#include "platform/window/sdl/window_sdl.h"
#include "platform/window/window.h"
#include "platform/window/window_core.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Events enter SDL's queue through push and its helpers, dispatchAll runs the message loop until
// nothing waits, and recordingProcedure notes each message in seen, which the tests then compare
// with what they expect. Activation takes a second path: a listener appends it to announced.
// Window class and listener are registered once for the suite, while each test gets a window of
// its own and starts with both lists empty.
struct Seen {
    unsigned message;
    MessageParam wParam;
    MessageData lParam;
};
std::vector<Seen> seen;
std::vector<bool> announced; // activation as the sound would hear it

// Takes every message, as the program's procedure takes the ones it knows,
// and leaves all of them to the default handling, which closes on Alt+F4.
MessageResult recordingProcedure(WindowHandle window, unsigned message, MessageParam wParam,
                                 MessageData lParam) {
    // Noted before the default handling runs, so a message this handling leads to, such as
    // messageDestroy after messageClose, stands behind its cause in seen.
    seen.push_back({message, wParam, lParam});
    return defaultWindowProcedure(window, message, wParam, lParam);
}

// The message loop without frames: everything waiting is dispatched.
void dispatchAll() {
    Message message{};
    // With nothing waiting, peekMessage ends the loop before getMessage is called. A 0 from
    // getMessage ends it too, and that message is not dispatched.
    while (peekMessage(&message) && getMessage(&message) != 0) {
        dispatchMessage(&message);
    }
}

class SdlEvents : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Comes before the first createWindow, since SDL settles on a video driver when its video
        // starts.
        useOffscreenVideo();
        registerWindowClass({classRedrawOnResize, recordingProcedure, nullptr, "events"});
        listenToActivation([](bool active) { announced.push_back(active); });
    }

    // Also called by hand in the middle of the closing test, to replace a window that a case has
    // closed.
    void SetUp() override {
        window =
            createWindow(0, "events", "events", styleDialogFrame | styleSystemMenu, 0, 0, 320, 240);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        placeWindow(window, 10, 10, 320, 240);
        dispatchAll(); // whatever SDL says of a new window on its own
        // Emptied after the dispatch, or messages from the window's creation would upset exact
        // counts such as the 3 and 4 expected below.
        seen.clear();
        announced.clear();
    }

    void TearDown() override { destroyWindow(window); }

    // SDL_PushEvent gives 1 for a queued event, 0 for one a filter dropped and a negative number
    // on error. SDL copies the event, so the parameter may end with the call.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void pushKey(SDL_Keycode key, Uint16 mod, bool repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = SDL_GetWindowID(sdlWindowOf(window));
        event.key.state = SDL_PRESSED;
        // Pushed events bypass SDL's own keyboard state, so the repeat flag and the modifiers have
        // to be written into the event itself.
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        push(event);
    }

    void pushWindowEvent(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(sdlWindowOf(window));
        event.window.event = what;
        push(event);
    }

    bool destroyed() const { return sdlWindowOf(window) == nullptr; }

    WindowHandle window = nullptr;
};

bool sawMessage(unsigned message) {
    for (const Seen& s : seen) {
        if (s.message == message) {
            return true;
        }
    }
    return false;
}

TEST_F(SdlEvents, AltF4TheCloseBoxAndQuitCloseTheWindowOtherKeysDoNot) {
    const struct {
        const char* name;
        SDL_EventType type;
        SDL_Keycode key;
        Uint16 mod;
        bool closes;
    } cases[] = {
        {"left Alt+F4", SDL_KEYDOWN, SDLK_F4, KMOD_LALT, true},
        {"right Alt+F4", SDL_KEYDOWN, SDLK_F4, KMOD_RALT, true},
        {"F4", SDL_KEYDOWN, SDLK_F4, KMOD_NONE, false},
        {"Ctrl+F4", SDL_KEYDOWN, SDLK_F4, KMOD_LCTRL, false},
        {"Alt+F5", SDL_KEYDOWN, SDLK_F5, KMOD_LALT, false},
        {"close box", SDL_WINDOWEVENT, 0, 0, true},
        {"quit", SDL_QUIT, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share a window until one closes it. F4, Ctrl+F4, Alt+F5 and the close box run on
        // the same window; both Alt+F4 cases and quit each have their own.
        if (destroyed()) {
            SetUp();
        }
        if (c.type == SDL_KEYDOWN) {
            pushKey(c.key, c.mod, false);
        } else if (c.type == SDL_WINDOWEVENT) {
            pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        } else {
            // A quit event names no window, yet it has to close the one that is open.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            push(quit);
        }
        dispatchAll();
        EXPECT_EQ(sawMessage(messageClose), c.closes);
        EXPECT_EQ(sawMessage(messageDestroy), c.closes);
        EXPECT_EQ(destroyed(), c.closes);
        seen.clear();
    }
}

TEST_F(SdlEvents, KeysComeAsKeyDownWithAltAsSysKeyDown) {
    pushKey(SDLK_SPACE, KMOD_NONE, false);
    pushKey(SDLK_BACKSPACE, KMOD_LSHIFT, false);
    pushKey(SDLK_a, KMOD_LALT, false);
    dispatchAll();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, messageKeyDown);
    EXPECT_EQ(seen[0].wParam, keySpace);
    EXPECT_EQ(seen[1].message, messageKeyDown);
    EXPECT_EQ(seen[1].wParam, keyBackspace);
    EXPECT_EQ(seen[2].message, messageSysKeyDown);
    // SDL names a letter key by its small letter, 97 for a; the message carries the capital, 65.
    EXPECT_EQ(seen[2].wParam, MessageParam{'A'});
}

TEST_F(SdlEvents, AHeldKeyRepeatsWithTheWasDownBit) {
    pushKey(SDLK_BACKSPACE, KMOD_NONE, false);
    pushKey(SDLK_BACKSPACE, KMOD_NONE, true);
    pushKey(SDLK_BACKSPACE, KMOD_NONE, true);
    pushKey(SDLK_SPACE, KMOD_NONE, false); // another key, pressed anew
    dispatchAll();
    // The last entry is false although Backspace was held just before: the bit belongs to the key,
    // not to the run of messages.
    const bool repeats[] = {false, true, true, false};
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].message, messageKeyDown);
        // The low 16 bits are the repeat count. Three Backspace events stay three messages of
        // count 1 and are not merged into one of count 3.
        EXPECT_EQ(seen[i].lParam & 0xFFFF, 1) << "repeat count";
        EXPECT_EQ((seen[i].lParam & keyRepeatBit) != 0, repeats[i]);
    }
}

TEST_F(SdlEvents, FocusChangesActivateAndAreAnnounced) {
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    dispatchAll();
    EXPECT_TRUE(applicationActive());
    // Three changes wait together before the next dispatch, so each must be delivered in turn;
    // reporting just the final state would fail the lists below.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    dispatchAll();
    EXPECT_FALSE(applicationActive());
    std::vector<MessageParam> activations;
    for (const Seen& s : seen) {
        if (s.message == messageActivateApp) {
            activations.push_back(s.wParam);
        }
    }
    EXPECT_EQ(activations, (std::vector<MessageParam>{1, 0, 1, 0}));
    EXPECT_EQ(announced, (std::vector<bool>{true, false, true, false}));
}

} // namespace
