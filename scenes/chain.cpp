#include "scenes/scenes.h"

#include "base/shell_values.h"
#include "scenes/group_tables.h"

#include <cmath>

namespace {

constexpr float linkLength = 150.0f;
constexpr int halfLink = 75;

} // namespace

void buildChain(BodyGroup* group, int count, float stiffness, float angle) {
    if (count < 2) {
        return;
    }
    const int links = count - 1;
    createGroupTables(group, count, links);
    const BodyKinds kinds = kindsForStiffness(stiffness);
    BodyList* list = group->bodyList;

    // The step is the cosine and the sine rounded to single precision, then
    // scaled (the float product is that product rounded again). The rounding
    // comes before the scaling: at 60 degrees the cosine rounds to 0.49999997
    // and the step along x is 74.9999924, not 75. Both are taken in double and
    // rounded here, as cosf and sinf are not correctly rounded in every C
    // library.
    const float dx = float(std::cos(double(angle))) * linkLength;
    const float dy = float(std::sin(double(angle))) * linkLength;
    // The chain is centred on the window by its link count, whatever its angle.
    float x = float(windowWidth * 0.5 - links * halfLink);
    float y = float(windowHeight * 0.5);

    // Each visual enters the body list before the two bodies it joins, so it
    // is drawn underneath them.
    group->visuals[0] = placeBody(list, kinds.visual, 0.0f, 0.0f, 0.0f);
    group->bodies[0] = placeBody(list, kinds.body, x, y, sceneZ);
    for (int i = 1; i < links; ++i) {
        x += dx; // accumulated, each sum rounded to single precision
        y += dy;
        group->visuals[i] = placeBody(list, kinds.visual, 0.0f, 0.0f, 0.0f);
        group->bodies[i] = placeBody(list, kinds.body, x, y, sceneZ);
        connectSlot(group, i - 1, i - 1, i, stiffness);
    }
    x += dx;
    y += dy;
    group->bodies[links] = placeBody(list, kinds.body, x, y, sceneZ);
    connectSlot(group, links - 1, links - 1, links, stiffness);
    releaseVisualTable(group);
}
