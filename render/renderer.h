// The graphics device, the camera, the background, and the per-frame render.
#pragma once

void createGraphicsDevice(); // fatal on failure
void loadBackground();       // fatal when a named background cannot be loaded
void renderFrame();
void releaseGraphics();      // also shows the cursor again
