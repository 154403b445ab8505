// Extensions of the graphics service for the capture tool and the tests. The
// program's own code never includes this header.
#pragma once

#include "platform/graphics.h"

// The device most recently created and not yet released, or null.
GraphicsDevice* currentGraphicsDevice();

void backBufferSize(GraphicsDevice* device, int* width, int* height);
// Copies the back buffer, top row first, 4 bytes a pixel with alpha 255.
// False when width and height are not the back buffer's.
bool readBackBuffer(GraphicsDevice* device, unsigned char* rgba, int width, int height);

// Called after each present.
using PresentHook = void (*)(GraphicsDevice*);
void setPresentHook(PresentHook hook);

// On by default. Off: present neither waits for the retrace nor times a wait
// of its own, so frames run as fast as they are drawn.
void setPresentPacing(bool on);
