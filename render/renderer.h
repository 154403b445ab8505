// The graphics device, the camera, the background, and the per-frame render.
#pragma once

#include "platform/graphics/graphics.h"

// Everything the renderer holds; one instance, all null until the device is made.
struct Renderer {
    PresentParameters presentParameters; // filled once, passed again to every reset
    GraphicsSystem* direct3d;            // the graphics system the device comes from
    GraphicsSurface* backBuffer;         // held only to prove the device usable
    VertexBuffer* backgroundVertexBuffer;
    Texture* backgroundTexture; // null when no background was loaded
    GraphicsDevice* device;
};
extern Renderer renderer;

void createGraphicsDevice(); // fatal on failure
void loadBackground();       // fatal when a named background cannot be loaded
void renderFrame();
void releaseGraphics(); // also shows the cursor again

void applyFixedRenderState();
void placeCamera(float x, float y, float z); // the eye; it looks along +z
void setProjection();
void createBackgroundQuad();
void drawBackground();
bool resetGraphicsDevice(); // true when the device is usable again
