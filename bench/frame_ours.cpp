// Our renderer on the real OpenGL layer, in a window of exactly the frame size.
#include "bench/frame_variants.h"

#include "app/shell.h"
#include "base/shell_values.h"
#include "platform/graphics/graphics_hooks.h"
#include "platform/window/sdl/window_sdl.h"
#include "render/renderer.h"
#include "render/sprites.h"

#include <epoxy/gl.h>

namespace {

constexpr const char* className = "verlet-bench";

MessageResult benchWindowProc(WindowHandle window, unsigned message, MessageParam wParam,
                              MessageData lParam) {
    return defaultWindowProcedure(window, message, wParam, lParam);
}

} // namespace

bool openOurFrame(int width, int height, std::string* error) {
    useOffscreenVideo();
    registerWindowClass({classRedrawOnResize, benchWindowProc, nullptr, className});
    // A popup has no frame, so the client area is the window itself.
    mainWindow = createWindow(0, className, "bench", stylePopup, 0, 0, width, height);
    if (mainWindow == nullptr) {
        *error = "no window";
        return false;
    }
    int clientWidth = 0, clientHeight = 0;
    clientSize(mainWindow, &clientWidth, &clientHeight);
    if (clientWidth != width || clientHeight != height) {
        *error = "the window's client area is not the frame size";
        return false;
    }
    createGraphicsDevice();
    setPresentPacing(false);
    loadBackground();
    loadSprite(spriteTable, 1, "ball");
    loadSprite(spriteTable, 2, "woodcircle");
    loadSprite(spriteTable, 3, "spring");
    loadSprite(spriteTable, 4, "stick");
    return true;
}

void drawOurFrame() {
    renderFrame();
    glFinish();
}
