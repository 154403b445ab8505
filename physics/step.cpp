#include "physics/step.h"

#include "app/shell_values.h"
#include "physics/sound_request.h"

#include <algorithm>
#include <cmath>

// Stored quantities are floats; every expression between two stores is
// evaluated in double and rounded once when it is stored.
namespace {

constexpr float gravity = 0.2f;
constexpr float bounce = 0.8f;
constexpr float hardSpeed = 2.0f;
constexpr float tolerance = 0.5f;
constexpr int constraintPasses = 2;
constexpr double visualScalePerPixel = 1.0 / 256.0;
constexpr int stickKind = 4;

// Row 0 for wood circles, 1 for balls, 2 for anything in the figure scene;
// -1 asks for nothing.
int soundRowFor(const Body* body) {
    if (world.sceneNumber == 7) {
        return 2;
    }
    if (body->kind == 1) {
        return 1;
    }
    if (body->kind == 2) {
        return 0;
    }
    return -1;
}

void stepBody(Body* body) {
    double vx = double(body->x) - body->prevX;
    double vy = double(body->y) - body->prevY;
    double vz = double(body->z) - body->prevZ;
    body->prevX = body->x;
    body->prevY = body->y;
    body->prevZ = body->z;
    body->x = float(body->x + vx);
    body->y = float(body->y + vy);
    body->z = float(body->z + vz);
    body->y = float(double(body->y) - gravity);
}

float clampToWindow(float p, float radius, int size) {
    double upper = double(size) - radius - 1.0;
    return float(std::max(double(radius), std::min(double(p), upper)));
}

void clampEndpoint(Body* body) {
    body->x = clampToWindow(body->x, body->radius, windowWidth);
    body->y = clampToWindow(body->y, body->radius, windowHeight);
}

void solveConstraint(Constraint* c) {
    Body* a = c->bodyA;
    Body* b = c->bodyB;
    double dx = double(a->x) - b->x;
    double dy = double(a->y) - b->y;
    double dz = double(a->z) - b->z;
    double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coincident endpoints give no direction to correct along.
    if (std::fabs(d - c->restLength) <= tolerance || d == 0.0) {
        return;
    }
    double f = 1.0 - c->restLength / d;
    double cx = c->stiffness * (f * dx);
    double cy = c->stiffness * (f * dy);
    double cz = c->stiffness * (f * dz);
    a->x = float(a->x - cx);
    a->y = float(a->y - cy);
    a->z = float(a->z - cz);
    b->x = float(b->x + cx);
    b->y = float(b->y + cy);
    b->z = float(b->z + cz);
    clampEndpoint(a);
    clampEndpoint(b);
}

void placeVisual(const Constraint* c) {
    const Body* a = c->bodyA;
    const Body* b = c->bodyB;
    Body* v = c->visual;
    double dx = double(a->x) - b->x;
    double dy = double(a->y) - b->y;
    double dz = double(a->z) - b->z;
    v->angle = float(std::atan2(dy, dx));
    v->x = float((double(a->x) + b->x) * 0.5);
    v->y = float((double(a->y) + b->y) * 0.5);
    v->z = float((double(a->z) + b->z) * 0.5);
    v->scaleX = float(std::sqrt(dx * dx + dy * dy + dz * dz) * visualScalePerPixel);
}

} // namespace

void stepWorld() {
    integrateBodies(world.bodyList);
    solveConstraints(world.constraintList);
    updateVisuals(world.constraintList);
    if (world.groupA != nullptr) {
        copyStickAngles(world.groupA);
    }
    if (world.groupB != nullptr) {
        copyStickAngles(world.groupB);
    }
}

void integrateBodies(BodyList* list) {
    for (Body* body : list->entries) {
        if (body == nullptr) {
            continue;
        }
        stepBody(body);
        if (collideWithEdges(body)) {
            int row = soundRowFor(body);
            if (row >= 0) {
                playSound(row);
            }
        }
    }
}

bool collideWithEdges(Body* body) {
    const double width = windowWidth;
    const double height = windowHeight;
    const double r = body->radius;
    const double vx = double(body->x) - body->prevX;
    double vy = double(body->y) - body->prevY;
    const double vz = double(body->z) - body->prevZ;
    bool hard = false;

    if (body->x < r || body->x > width - r) {
        body->x = float(body->x < r ? r : width - r);
        vy = -vy;
        body->prevX = float(body->x + bounce * vx);
        body->prevY = float(body->y + bounce * vy);
        body->prevZ = float(body->z + bounce * vz);
        hard = std::fabs(vx) > hardSpeed;
    }
    if (body->y < r || body->y > height - r) {
        body->y = float(body->y < r ? r : height - r);
        // Replaces the side edge's previous x: in a corner both components
        // keep their direction.
        body->prevX = float(body->x - bounce * vx);
        body->prevY = float(body->y + bounce * vy);
        body->prevZ = float(body->z + bounce * vz);
        return hard || std::fabs(vy) > hardSpeed;
    }
    return hard;
}

void solveConstraints(ConstraintList* list) {
    for (int pass = 0; pass < constraintPasses; ++pass) {
        for (Constraint* c : list->entries) {
            if (c != nullptr) {
                solveConstraint(c);
            }
        }
    }
}

void updateVisuals(ConstraintList* list) {
    for (const Constraint* c : list->entries) {
        if (c != nullptr && c->visual != nullptr) {
            placeVisual(c);
        }
    }
}

void copyStickAngles(BodyGroup* group) {
    for (int i = 0; i < group->constraintCount; ++i) {
        const Constraint* c = group->constraints[i];
        if (c == nullptr || c->visual == nullptr || c->visual->kind != stickKind) {
            continue;
        }
        c->bodyB->angle = c->visual->angle;
        c->bodyA->angle = c->visual->angle;
    }
}
