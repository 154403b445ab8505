// The device's life: creation on the main window, the frame, the lost-device
// reset and the release of everything at shutdown.
#include "render/renderer.h"

#include "base/fatal_error.h"
#include "base/shell_values.h"
#include "render/sprites.h"

Renderer renderer;

void createGraphicsDevice() {
    renderer.direct3d = createGraphicsSystem();
    if (!renderer.direct3d) {
        fatalError("Unable to initialize Direct3D.");
    }

    PresentParameters& parameters = renderer.presentParameters;
    parameters = PresentParameters{};
    parameters.backBufferWidth = 0; // the client area's size
    parameters.backBufferHeight = 0;
    parameters.backBufferCount = 1;
    parameters.windowed = true;
    parameters.depthBuffer = false; // later draws cover earlier ones, whatever their z
    parameters.lockableBackBuffer = true;
    parameters.interval = PresentInterval::retrace; // the frame loop's only pacing

    // The report tears the window down, which releases every reference that
    // is not null: a failed creation must not leave a stale one behind.
    if (!createDevice(renderer.direct3d, mainWindow, parameters, &renderer.device)) {
        renderer.device = nullptr;
        if (*graphicsDeviceProblem()) {
            noteErrorDetail("%s", graphicsDeviceProblem());
        }
        fatalError("Unable to initialize Direct3D device.");
    }
    spriteTable.device = renderer.device;
    applyFixedRenderState();
    if (!getBackBuffer(renderer.device, &renderer.backBuffer)) {
        renderer.backBuffer = nullptr;
        fatalError("Unable to get Direct3D backbuffer.");
    }
    createBackgroundQuad();
}

bool resetGraphicsDevice() {
    if (renderer.backBuffer) {
        releaseSurface(renderer.backBuffer);
    }
    renderer.backBuffer = nullptr;
    if (!resetDevice(renderer.device, renderer.presentParameters)) {
        return false;
    }
    if (!getBackBuffer(renderer.device, &renderer.backBuffer)) {
        renderer.backBuffer = nullptr;
        return false;
    }
    applyFixedRenderState(); // a reset returned every state to its default
    return testCooperativeLevel(renderer.device) == DeviceState::usable;
}

void renderFrame() {
    // While the device is lost every frame tries one reset; the frame goes on
    // either way, and its drawing simply has no effect until a reset succeeds.
    if (testCooperativeLevel(renderer.device) != DeviceState::usable) {
        resetGraphicsDevice();
    }
    if (!beginScene(renderer.device)) {
        return;
    }
    // The back buffer is never cleared: the background covers it every frame.
    drawBackground();
    drawBodies(world.bodyList);
    endScene(renderer.device);
    present(renderer.device);
}

void releaseGraphics() {
    releaseSprites(spriteTable);
    if (renderer.backgroundTexture) {
        releaseTexture(renderer.backgroundTexture);
    }
    if (renderer.backgroundVertexBuffer) {
        releaseVertexBuffer(renderer.backgroundVertexBuffer);
    }
    if (renderer.backBuffer) {
        releaseSurface(renderer.backBuffer);
    }
    if (renderer.device) {
        releaseDevice(renderer.device);
    }
    if (renderer.direct3d) {
        releaseGraphicsSystem(renderer.direct3d);
    }
    showCursor(true); // start-up hid it
}
