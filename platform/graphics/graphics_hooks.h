// Extensions of the graphics service for the capture tool and the tests. The
// program's own code never includes this header.
#pragma once

#include "platform/graphics/graphics.h"

// The device most recently created and not yet released, or null.
GraphicsDevice* currentGraphicsDevice();

void backBufferSize(GraphicsDevice* device, int* width, int* height);
// Copies the back buffer, top row first, 4 bytes a pixel with alpha 255.
// False when width and height are not the back buffer's, or when the frame
// presented last went to the window and only part of it was kept.
bool readBackBuffer(GraphicsDevice* device, unsigned char* rgba, int width, int height);

// Called after each present.
using PresentHook = void (*)(GraphicsDevice*);
void setPresentHook(PresentHook hook);

// On by default: frames are held to 60 a second (present_pacing.h). Off:
// present neither waits for the retrace nor times a wait of its own, so
// frames run as fast as they are drawn.
void setPresentPacing(bool on);

// On by default: a frame's first draw that covers the whole back buffer is
// looked at, and where it is opaque it is drawn without blending and nothing
// of the last frame is carried over. Off: every frame starts from all of the
// last one and every draw blends as the state says.
void setCoverAnalysis(bool on);
// On by default: from the second frame on, a frame's first draw that covers
// the whole back buffer is copied pixel for pixel from a texture it was drawn
// into once (made again when the draw changes and after a reset). Off: it is
// drawn as it is every frame.
void setStretchedCopies(bool on);
// On by default: where the window keeps its back buffer between presents,
// frames are drawn straight into it and nothing is carried over. Off: the
// window is taken for one that may hand back anything after a present.
void setKeptWindowBuffer(bool on);
// The display's refresh rate in Hz as the layer takes it, in place of the
// display mode's; 0 (the default) asks the display again.
void setRefreshRateOverride(double hertz);
// The refresh rate the present's pacing goes by (present_pacing.h): 0 while
// not known, and without pacing.
double pacedRefreshRate(GraphicsDevice* device);
// How many pixels of the frame presented last started from the one before.
long carriedPixelCount(GraphicsDevice* device);
