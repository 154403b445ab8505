#include "physics/impulses.h"

#include "base/shell_values.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::uint32_t kickMultiplier = 3617;
constexpr std::int32_t kickDirections = 2141;
constexpr float fullTurn = 6.2831855f;
constexpr float quarterTurn = 1.5707964f;
constexpr float kickSpeedA = 20.0f;
constexpr float kickSpeedB = 25.0f;
constexpr float spinSpeed = 4.0f;

// a x 2 pi / 2141 in double and rounded once: in float the product would be
// rounded before the division, and the direction of some kicks would move by
// a unit in the last place.
float kickAngle(std::int32_t direction) {
    return float(double(direction) * fullTurn / kickDirections);
}

// The quarter turn goes one way for odd directions and the other for even
// ones; the lowest bit decides, so negative directions follow the same rule.
float spinAngle(float angle, std::int32_t direction) {
    bool odd = (static_cast<std::uint32_t>(direction) & 1u) != 0;
    return odd ? angle + quarterTurn : angle - quarterTurn;
}

} // namespace

// The cosine and sine in double, and the previous position rounded once from
// the double product and difference: with cosf and sinf, or with the product
// rounded to float first, a kicked body's previous position would differ in
// its last bit for some directions, and the trajectory from there on.
void setBodyVelocity(Body* body, float angle, float speed) {
    body->prevX = float(body->x - speed * std::cos(double(angle)));
    body->prevY = float(body->y - speed * std::sin(double(angle)));
    body->prevZ = body->z;
}

void setGroupVelocity(BodyGroup* group, float angle, float speed) {
    for (int i = 0; i < group->bodyCount; ++i) {
        if (group->bodies[i] != nullptr) {
            setBodyVelocity(group->bodies[i], angle, speed);
        }
    }
}

void spinGroup(BodyGroup* group, float angle, float speed) {
    if (group->bodyCount >= 2 && group->bodies[1] != nullptr) {
        setBodyVelocity(group->bodies[1], angle, speed);
    }
}

void kickGroups() {
    // The product wraps modulo 2^32 once elapsedMs passes 593,719; done in
    // unsigned arithmetic so that the wrap is defined. % truncates toward
    // zero, so a direction may be negative.
    std::uint32_t product = static_cast<std::uint32_t>(elapsedMs) * kickMultiplier;
    std::int32_t a = static_cast<std::int32_t>(product) % kickDirections;
    std::int32_t a2 = (a * static_cast<std::int32_t>(kickMultiplier)) % kickDirections;

    if (world.groupA != nullptr) {
        float angle = kickAngle(a);
        setGroupVelocity(world.groupA, angle, kickSpeedA);
        spinGroup(world.groupA, spinAngle(angle, a), spinSpeed);
    }
    if (world.groupB != nullptr) {
        float angle = kickAngle(a2);
        setGroupVelocity(world.groupB, angle, kickSpeedB);
        spinGroup(world.groupB, -spinAngle(angle, a2), spinSpeed);
    }
}

void translateGroup(BodyGroup* group, float dx, float dy) {
    for (int i = 0; i < group->bodyCount; ++i) {
        Body* body = group->bodies[i];
        if (body == nullptr) {
            continue;
        }
        body->x += dx;
        body->y += dy;
        body->prevX += dx;
        body->prevY += dy;
    }
}
