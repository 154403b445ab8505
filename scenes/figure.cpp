#include "scenes/scenes.h"

#include "base/shell_values.h"
#include "scenes/group_tables.h"

namespace {

constexpr int bodyCount = 14;
constexpr int slotCount = 29;
constexpr float headScale = 1.3f;
constexpr int head = 0;
constexpr int rightHand = 9;

struct Offset {
    float x, y;
};

// From the window centre, by body index: head, neck, hips, shoulders, elbows,
// hands, knees, feet; left before right.
constexpr Offset bodyOffsets[bodyCount] = {
    {0, 248},  {0, 170},    {-42, -40}, {42, -40},   {-90, 130}, {90, 130},   {-105, 30},
    {105, 30}, {-105, -70}, {105, -70}, {-47, -140}, {47, -140}, {-52, -240}, {52, -240},
};

struct Joint {
    int bodyA, bodyB;
    float stiffness;
};

// By slot: the skeleton, drawn as sticks (slots 0 to 16 except the hip bar in
// slot 11), then the weaker, undrawn constraints that hold the posture.
constexpr Joint joints[slotCount] = {
    {0, 1, 0.5f},  {1, 4, 0.5f},    {4, 6, 0.5f},   {6, 8, 0.5f},  {1, 5, 0.5f},   {5, 7, 0.5f},
    {7, 9, 0.5f},  {2, 10, 0.5f},   {10, 12, 0.5f}, {3, 11, 0.5f}, {11, 13, 0.5f}, {2, 3, 0.5f},
    {2, 1, 0.5f},  {3, 1, 0.5f},    {4, 5, 0.5f},   {5, 2, 0.5f},  {4, 3, 0.5f},   {0, 4, 0.1f},
    {0, 5, 0.1f},  {12, 13, 0.02f}, {12, 3, 0.4f},  {13, 2, 0.4f}, {10, 3, 0.06f}, {11, 2, 0.06f},
    {8, 9, 0.01f}, {6, 5, 0.01f},   {7, 4, 0.01f},  {8, 5, 0.1f},  {9, 4, 0.1f},
};

// The order in which the bodies enter the body list puts every stick before
// the two discs it joins: a non-negative entry is a body index, a negative
// one the stick of slot -(entry + 1).
constexpr int stick(int slot) {
    return -(slot + 1);
}
constexpr int creationOrder[] = {
    stick(7),  stick(8), 10,        12,        stick(9),  stick(10), 11,       13,
    stick(0),  0,        stick(12), stick(13), stick(14), stick(1),  stick(4), stick(15),
    stick(16), 1,        2,         3,         stick(2),  4,         stick(3), 8,
    6,         stick(5), 5,         stick(6),  9,         7,
};

constexpr int constraintOrder[slotCount] = {0, 1, 4,  7,  8,  9,  10, 11, 13, 12, 14, 15, 16, 2, 3,
                                            5, 6, 17, 18, 19, 22, 23, 20, 21, 24, 25, 26, 27, 28};

float startX(int index) {
    return float(windowWidth * 0.5 + bodyOffsets[index].x);
}
float startY(int index) {
    return float(windowHeight * 0.5 + bodyOffsets[index].y);
}

void enlargeHead(Body* body) {
    if (body == nullptr) {
        return;
    }
    body->scaleY = headScale;
    body->scaleX = headScale;
    body->radius = float(double(body->radius) * headScale);
}

} // namespace

void buildFigure(BodyGroup* group) {
    createGroupTables(group, bodyCount, slotCount);
    BodyList* list = group->bodyList;
    for (int entry : creationOrder) {
        if (entry < 0) {
            // Sticks start on the right hand, then jump to their constraints.
            group->visuals[-entry - 1] =
                placeBody(list, stickKind, startX(rightHand), startY(rightHand), sceneZ);
            continue;
        }
        group->bodies[entry] =
            placeBody(list, woodCircleKind, startX(entry), startY(entry), sceneZ);
        if (entry == head) {
            enlargeHead(group->bodies[entry]);
        }
    }
    for (int slot : constraintOrder) {
        const Joint& joint = joints[slot];
        connectSlot(group, slot, joint.bodyA, joint.bodyB, joint.stiffness);
    }
    releaseVisualTable(group);
}
