/*
 * Stores the window size and scene number, then resets and builds the world.
 */
#include "bench/bench_scene.h"

#include "base/shell_values.h"
#include "physics/world.h"
#include "scenes/scenes.h"

void buildBenchScene(int scene, int width, int height) {
    windowWidth = width;
    windowHeight = height;
    world.sceneNumber = scene;
    resetWorld();
    buildScene();
}
