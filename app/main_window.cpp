// The one window: its class, size and place, its procedure, and the four keys.

#include "app/main_window.h"

#include "app/session.h"
#include "app/shell.h"
#include "base/shell_values.h"
#include "physics/impulses.h"
#include "physics/world.h"
#include "scenes/scenes.h"

namespace {

constexpr std::uint32_t sizingStyle = stylePopup | styleClipChildren | styleOverlappedWindow;
constexpr std::uint32_t windowStyle = styleDialogFrame | styleSystemMenu | styleMinimizeBox;
constexpr std::uint32_t windowExStyle = exStyleAppWindow | exStyleDialogModalFrame;

} // namespace

// The outer size comes from a style with a sizing frame and a menu bar, which
// the window does not have, so its client area ends up somewhat larger than
// the configured size; the renderer stretches the picture to fit.
WindowHandle createMainWindow(int showCommand) {
    registerWindowClass({classRedrawOnResize, windowProc, loadApplicationIcon(), windowTitle});

    WindowRect rect{0, 0, windowWidth, windowHeight};
    adjustWindowRect(&rect, sizingStyle, true, windowExStyle);
    const int outerWidth = rect.right - rect.left;
    const int outerHeight = rect.bottom - rect.top;

    WindowHandle window = createWindow(windowExStyle, windowTitle, windowTitle, windowStyle, 0, 0,
                                       outerWidth, outerHeight);
    if (!window) {
        return nullptr;
    }
    // Centred on the configured client size, not the outer size.
    placeWindow(window, (screenWidth() - windowWidth) / 2, (screenHeight() - windowHeight) / 2,
                outerWidth, outerHeight);
    showWindow(window, showCommand);
    updateWindow(window);
    setFocus(window);
    return window;
}

MessageResult windowProc(WindowHandle window, unsigned message, MessageParam wParam,
                         MessageData lParam) {
    switch (message) {
    case messageDestroy:
        shutdownGame();
        return 0;
    case messageActivateApp:
        appActive = wParam != 0;
        return 0;
    case messageKeyDown: {
        const auto key = static_cast<unsigned>(wParam);
        if (keyboardIgnored(key)) {
            return 0; // a replay plays its own keys
        }
        noteSessionKey(key);
        if (handleKey(key)) {
            destroyWindow(window);
        }
        return 0;
    }
    default:
        return defaultWindowProcedure(window, message, wParam, lParam);
    }
}

// Auto-repeats arrive as further presses and act as such.
bool handleKey(unsigned virtualKey) {
    switch (virtualKey) {
    case keyBackspace:
        world.sceneNumber = world.sceneNumber + 1;
        if (world.sceneNumber == sceneCount) {
            world.sceneNumber = 0;
        }
        restartScene();
        return false;
    case keyEnter:
        restartScene();
        return false;
    case keyEscape:
        return true;
    case keySpace:
        kickGroups();
        return false;
    default:
        return false;
    }
}
