/*
 * Builds two shapes with sides of 150 around the middle of the window: a triangle, and a square
 * with both diagonals. Each builder creates the group's tables, places the visuals, then the
 * corner bodies, joins the corners slot by slot and releases the visual table last. The counts
 * given to createGroupTables must cover every body and slot filled afterwards.
 */
#include "scenes/scenes.h"

#include "base/shell_values.h"
#include "scenes/group_tables.h"

#include <cmath>

namespace {

constexpr float side = 150.0f;
constexpr float thirdOfHalfTurn = 1.0471976f; // 60 degrees

// All of a shape's visuals come first, at its first corner, so that every
// edge is drawn underneath every corner.
void placeVisuals(BodyGroup* group, int kind, float x, float y) {
    // One visual is placed per constraint, so constraintCount and the visual table must be set
    // before this runs.
    for (int slot = 0; slot < group->constraintCount; ++slot) {
        group->visuals[slot] = placeBody(group->bodyList, kind, x, y, sceneZ);
    }
}

} // namespace

void buildTriangle(BodyGroup* group, float stiffness) {
    createGroupTables(group, 3, 3);
    const BodyKinds kinds = kindsForStiffness(stiffness);
    BodyList* list = group->bodyList;

    const float apexX = float(windowWidth * 0.5);
    const float apexY = float(windowHeight * 0.5 + 75.0);
    // Half a side times tan 60 degrees gives a height of about 129.9, which makes the three edges
    // equal. In an 800 by 600 window the apex is at (400, 375) and the base corners are at (475,
    // 245.1) and (325, 245.1).
    const float slope = float(std::tan(double(thirdOfHalfTurn)));
    const float rightX = float(double(apexX) + 75.0);
    const float baseY = float(double(apexY) - 75.0 * double(slope));
    const float leftX = float(double(rightX) - side);

    placeVisuals(group, kinds.visual, apexX, apexY);
    group->bodies[0] = placeBody(list, kinds.body, apexX, apexY, sceneZ);
    group->bodies[1] = placeBody(list, kinds.body, rightX, baseY, sceneZ);
    group->bodies[2] = placeBody(list, kinds.body, leftX, baseY, sceneZ);
    connectSlot(group, 0, 0, 1, stiffness);
    connectSlot(group, 1, 1, 2, stiffness);
    connectSlot(group, 2, 2, 0, stiffness);
    releaseVisualTable(group);
}

void buildBracedSquare(BodyGroup* group, float stiffness) {
    // Four edges and two diagonals fill slots 0 to 5.
    createGroupTables(group, 4, 6);
    const BodyKinds kinds = kindsForStiffness(stiffness);
    BodyList* list = group->bodyList;

    const float leftX = float(windowWidth * 0.5 - 75.0);
    const float topY = float(windowHeight * 0.5 + 75.0);
    const float rightX = float(double(leftX) + side);
    const float bottomY = float(double(topY) - side);

    placeVisuals(group, kinds.visual, leftX, topY);
    group->bodies[0] = placeBody(list, kinds.body, leftX, topY, sceneZ);
    group->bodies[1] = placeBody(list, kinds.body, rightX, topY, sceneZ);
    group->bodies[2] = placeBody(list, kinds.body, rightX, bottomY, sceneZ);
    group->bodies[3] = placeBody(list, kinds.body, float(double(rightX) - side), bottomY, sceneZ);
    connectSlot(group, 0, 0, 1, stiffness);
    connectSlot(group, 1, 1, 2, stiffness);
    connectSlot(group, 2, 2, 3, stiffness);
    connectSlot(group, 3, 3, 0, stiffness);
    connectSlot(group, 4, 0, 2, stiffness); // the diagonals keep it square
    connectSlot(group, 5, 1, 3, stiffness);
    releaseVisualTable(group);
}
