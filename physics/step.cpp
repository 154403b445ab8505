#include "physics/step.h"

#include "base/shell_values.h"

#include <algorithm>
#include <cmath>

// Every quantity is a float and so is the arithmetic on it.
namespace {

constexpr float gravity = 0.2f;
constexpr float bounce = 0.8f;
constexpr float hardSpeed = 2.0f;
constexpr float tolerance = 0.5f;
constexpr int constraintPasses = 2;
constexpr float visualScalePerPixel = 1.0f / 256.0f;

// Row 0 for wood circles, 1 for balls, 2 for anything in the figure scene;
// -1 asks for nothing.
int soundRowFor(const Body* body) {
    if (world.sceneNumber == figureScene) {
        return 2;
    }
    if (body->kind == ballKind) {
        return 1;
    }
    if (body->kind == woodCircleKind) {
        return 0;
    }
    return -1;
}

void stepBody(Body* body) {
    float vx = body->x - body->prevX;
    float vy = body->y - body->prevY;
    float vz = body->z - body->prevZ;
    body->prevX = body->x;
    body->prevY = body->y;
    body->prevZ = body->z;
    body->x += vx;
    body->y += vy;
    body->z += vz;
    body->y -= gravity;
}

float clampToWindow(float p, float radius, int size) {
    float upper = float(size) - radius - 1.0f;
    return std::max(radius, std::min(p, upper));
}

void clampEndpoint(Body* body) {
    body->x = clampToWindow(body->x, body->radius, windowWidth);
    body->y = clampToWindow(body->y, body->radius, windowHeight);
}

void solveConstraint(Constraint* c) {
    Body* a = c->bodyA;
    Body* b = c->bodyB;
    float dx = a->x - b->x;
    float dy = a->y - b->y;
    float dz = a->z - b->z;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Coincident endpoints give no direction to correct along.
    if (std::fabs(d - c->restLength) <= tolerance || d == 0.0f) {
        return;
    }
    float f = 1.0f - c->restLength / d;
    float cx = c->stiffness * (f * dx);
    float cy = c->stiffness * (f * dy);
    float cz = c->stiffness * (f * dz);
    a->x -= cx;
    a->y -= cy;
    a->z -= cz;
    b->x += cx;
    b->y += cy;
    b->z += cz;
    clampEndpoint(a);
    clampEndpoint(b);
}

void placeVisual(const Constraint* c) {
    const Body* a = c->bodyA;
    const Body* b = c->bodyB;
    Body* v = c->visual;
    float dx = a->x - b->x;
    float dy = a->y - b->y;
    float dz = a->z - b->z;
    v->angle = std::atan2(dy, dx);
    v->x = (a->x + b->x) * 0.5f;
    v->y = (a->y + b->y) * 0.5f;
    v->z = (a->z + b->z) * 0.5f;
    v->scaleX = std::sqrt(dx * dx + dy * dy + dz * dz) * visualScalePerPixel;
}

// The table holds a hit of every body a list can hold (world.h), so the
// check never drops one; it only keeps a write inside the table.
void recordHit(int row) {
    StepHits& hits = world.hits;
    if (hits.count < maxHitsPerStep) {
        hits.rows[hits.count++] = row;
    }
}

} // namespace

void stepWorld() {
    world.hits.count = 0;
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

// Records are never removed before their whole list goes, so entries 0 to
// count - 1 are exactly the filled ones: walking them visits every record in
// entry order, as a walk over all 256 entries would, without the empty tail.
void integrateBodies(BodyList* list) {
    for (int entry = 0; entry < list->count; ++entry) {
        Body* body = list->entries[entry];
        if (body == nullptr) {
            continue;
        }
        stepBody(body);
        if (collideWithEdges(body)) {
            int row = soundRowFor(body);
            if (row >= 0) {
                recordHit(row);
            }
        }
    }
}

bool collideWithEdges(Body* body) {
    const float width = float(windowWidth);
    const float height = float(windowHeight);
    const float r = body->radius;
    const float vx = body->x - body->prevX;
    float vy = body->y - body->prevY;
    const float vz = body->z - body->prevZ;
    bool hard = false;

    if (body->x < r || body->x > width - r) {
        body->x = body->x < r ? r : width - r;
        vy = -vy;
        body->prevX = body->x + bounce * vx;
        body->prevY = body->y + bounce * vy;
        body->prevZ = body->z + bounce * vz;
        hard = std::fabs(vx) > hardSpeed;
    }
    if (body->y < r || body->y > height - r) {
        body->y = body->y < r ? r : height - r;
        // Replaces the side edge's previous x: in a corner both components
        // keep their direction.
        body->prevX = body->x - bounce * vx;
        body->prevY = body->y + bounce * vy;
        body->prevZ = body->z + bounce * vz;
        return hard || std::fabs(vy) > hardSpeed;
    }
    return hard;
}

void solveConstraints(ConstraintList* list) {
    for (int pass = 0; pass < constraintPasses; ++pass) {
        for (int entry = 0; entry < list->count; ++entry) {
            if (Constraint* c = list->entries[entry]) {
                solveConstraint(c);
            }
        }
    }
}

void updateVisuals(ConstraintList* list) {
    for (int entry = 0; entry < list->count; ++entry) {
        const Constraint* c = list->entries[entry];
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
