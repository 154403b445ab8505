// Building a scene for a benchmark, the way the program's restart does.
#pragma once

constexpr int benchWarmUpSteps = 300; // five seconds at 60 Hz: structures lie on the floor

// Sets the window size the physics and builders read, then resets the world
// and builds the scene into it.
void buildBenchScene(int scene, int width, int height);
