/*
 * Rebuilds the world's two groups for the current scene number. Each old group is released before
 * its replacement is created on the shared lists, and the number then selects the builder. The
 * figure uses groupA alone, while the other known scenes get two copies moved apart.
 */
#include "scenes/scenes.h"

#include "physics/impulses.h"

namespace {

constexpr float chainAngle = 0.5235988f; // 30 degrees
constexpr float stiff = 0.5f;
constexpr float softChain = 0.01f;
constexpr float softShape = 0.02f;
constexpr float softWheel = 0.1f;

BodyGroup* freshGroup(BodyGroup* old) {
    if (old != nullptr) {
        releaseGroup(old);
    }
    return createGroup(world.bodyList, world.constraintList);
}

// Builds the stiff copy into groupA and then the soft copy into groupB.
void buildCopies(int scene) {
    BodyGroup* a = world.groupA;
    BodyGroup* b = world.groupB;
    switch (scene) {
    case 0:
    case 1:
    case 2:
        // Scene 0 gives 2 bodies and 1 link, scene 2 gives 4 bodies and 3 links.
        buildChain(a, scene + 2, stiff, chainAngle);
        buildChain(b, scene + 2, softChain, chainAngle);
        break;
    case 3:
        buildTriangle(a, stiff);
        buildTriangle(b, softShape);
        break;
    case 4:
        buildBracedSquare(a, stiff);
        buildBracedSquare(b, softShape);
        break;
    case 5:
    case 6:
        buildWheel(a, scene, stiff);
        buildWheel(b, scene, softWheel);
        break;
    default:
        break; // no such scene: both groups stay empty
    }
}

} // namespace

void buildScene() {
    world.groupA = freshGroup(world.groupA);
    world.groupB = freshGroup(world.groupB);
    if (world.sceneNumber == figureScene) {
        buildFigure(world.groupA);
        releaseGroup(world.groupB);
        // Nulled so that the next buildScene does not release this group again.
        world.groupB = nullptr;
        return;
    }
    buildCopies(world.sceneNumber);
    if (world.groupB != nullptr) {
        // Both chain copies start at the same positions; the opposite shifts separate them by 400
        // in x and 100 in y.
        translateGroup(world.groupA, 200.0f, 50.0f);
        translateGroup(world.groupB, -200.0f, -50.0f);
    }
}
