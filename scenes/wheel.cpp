/*
 * Builds a wheel from a hub and bodies spaced evenly on a circle of radius 120, joined by spokes
 * and a closed rim. The visuals enter the body list before the bodies. The hub is body 0 and the
 * rim bodies are 1 to n, and the slot arithmetic relies on that numbering.
 */
#include "scenes/scenes.h"

#include "base/shell_values.h"
#include "scenes/group_tables.h"

#include <cmath>

namespace {

constexpr float rimRadius = 120.0f;
constexpr float halfTurn = 3.1415927f;

} // namespace

void buildWheel(BodyGroup* group, int spokeCount, float stiffness) {
    // With two spokes the rim would join the same pair of bodies twice. The group is left
    // untouched.
    if (spokeCount < 3) {
        return;
    }
    const int n = spokeCount;
    createGroupTables(group, n + 1, 2 * n);
    const BodyKinds kinds = kindsForStiffness(stiffness);
    BodyList* list = group->bodyList;

    for (int slot = 0; slot < 2 * n; ++slot) {
        group->visuals[slot] = placeBody(list, kinds.visual, 0.0f, 0.0f, 0.0f);
    }
    const float hubX = float(windowWidth * 0.5);
    const float hubY = float(windowHeight * 0.5 + 60.0);
    group->bodies[0] = placeBody(list, kinds.body, hubX, hubY, sceneZ);
    for (int k = 1; k <= n; ++k) {
        const float angle = float(2.0 * (k - 1) * double(halfTurn) / n);
        const float c = float(std::cos(double(angle)));
        const float s = float(std::sin(double(angle)));
        group->bodies[k] = placeBody(list, kinds.body, float(double(c) * rimRadius + hubX),
                                     float(double(s) * rimRadius + hubY), sceneZ);
    }
    // Spoke i in slot i; the rim edge from body i to body i + 1 in slot n + i - 1.
    for (int i = 0; i < n; ++i) {
        connectSlot(group, i, 0, i + 1, stiffness);
        if (i >= 1) {
            connectSlot(group, n + i - 1, i, i + 1, stiffness);
        }
    }
    // Closes the rim in the last slot. With six spokes, the spokes take slots 0 to 5, the loop's
    // rim edges 6 to 10 and this edge 11.
    connectSlot(group, 2 * n - 1, n, 1, stiffness);
    releaseVisualTable(group);
}
