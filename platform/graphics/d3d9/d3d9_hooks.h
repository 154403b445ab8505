// Test controls of the Direct3D 9 graphics backend, beside those every
// backend has (graphics_hooks.h). The program's own code never includes this
// header.
#pragma once

#include "platform/graphics/graphics.h"

// Makes the device lost as a lost display would: its cooperative level
// answers lost and the next failedResets resets fail (as Reset does on a lost
// device); then it answers notReset until a reset is made, which calls Reset
// for real. Until then nothing is drawn and nothing is presented.
void loseDeviceForTest(GraphicsDevice* device, int failedResets);
// How many times Reset has succeeded on the device.
int resetsMade(GraphicsDevice* device);
