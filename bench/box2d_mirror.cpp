#include "bench/box2d_mirror.h"

#include <box2d/box2d.h>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

constexpr float ourGravity = 0.2f; // px per step per step
constexpr float ourBounce = 0.8f;

b2Vec2 toMetres(float x, float y) {
    return b2Vec2(x / pixelsPerMetre, y / pixelsPerMetre);
}

// Window edges, wound clockwise: chain edges collide on their right-hand side,
// which then faces the inside of the window.
b2Body* createWalls(b2World* world, int width, int height) {
    b2BodyDef definition;
    b2Body* walls = world->CreateBody(&definition);
    const b2Vec2 corners[4] = {toMetres(0, 0), toMetres(0, static_cast<float>(height)),
                               toMetres(static_cast<float>(width), static_cast<float>(height)),
                               toMetres(static_cast<float>(width), 0)};
    b2ChainShape chain;
    chain.CreateLoop(corners, 4);
    walls->CreateFixture(&chain, 0.0f);
    return walls;
}

b2Body* createCircle(b2World* world, const Body& body) {
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    definition.position = toMetres(body.x, body.y);
    definition.linearVelocity =
        toMetres((body.x - body.prevX) / box2dTimeStep, (body.y - body.prevY) / box2dTimeStep);
    b2Body* circle = world->CreateBody(&definition);

    b2CircleShape shape;
    shape.m_radius = body.radius / pixelsPerMetre;
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = 1.0f;
    fixture.restitution = ourBounce;
    // Our bodies meet only the walls, never each other: one negative group
    // keeps every pair of circles apart in Box2D as well.
    fixture.filter.groupIndex = -1;
    circle->CreateFixture(&fixture);
    return circle;
}

struct BodyPair {
    const Body* body;
    b2Body* circle;
};

b2Body* findCircle(const BodyPair* pairs, int count, const Body* body) {
    for (int i = 0; i < count; ++i) {
        if (pairs[i].body == body) {
            return pairs[i].circle;
        }
    }
    return nullptr;
}

int addGroupBodies(b2World* world, const BodyGroup* group, BodyPair* pairs, int count) {
    if (group == nullptr) {
        return count;
    }
    for (int i = 0; i < group->bodyCount && count < listCapacity; ++i) {
        const Body* body = group->bodies[i];
        if (body != nullptr && findCircle(pairs, count, body) == nullptr) {
            pairs[count++] = {body, createCircle(world, *body)};
        }
    }
    return count;
}

void addGroupJoints(Box2dMirror* mirror, const BodyGroup* group, const BodyPair* pairs, int count) {
    if (group == nullptr) {
        return;
    }
    for (int i = 0; i < group->constraintCount; ++i) {
        const Constraint* constraint = group->constraints[i];
        if (constraint == nullptr) {
            continue;
        }
        b2Body* a = findCircle(pairs, count, constraint->bodyA);
        b2Body* b = findCircle(pairs, count, constraint->bodyB);
        if (a == nullptr || b == nullptr) {
            continue;
        }
        b2DistanceJointDef joint;
        joint.bodyA = a;
        joint.bodyB = b;
        joint.length = constraint->restLength / pixelsPerMetre;
        float frequency = 0.0f, damping = 0.0f;
        if (springForStiffness(constraint->stiffness, &frequency, &damping)) {
            joint.minLength = 0.0f;
            joint.maxLength = FLT_MAX;
            b2LinearStiffness(joint.stiffness, joint.damping, frequency, damping, a, b);
        } else {
            joint.minLength = joint.length;
            joint.maxLength = joint.length;
            ++mirror->rigidJointCount;
        }
        mirror->world->CreateJoint(&joint);
        ++mirror->jointCount;
    }
}

} // namespace

// Each pass moves both ends by stiffness x error, so the error shrinks by
// q = 1 - 2 stiffness per pass and by q^2 per step. On a linear oscillator a
// position step that keeps q^2 of the error has the roots q (cos t +- i sin t)
// with cos t = q: per step the amplitude falls to q and the phase turns by t.
// The continuous oscillator with the same roots has w dt = |(ln q, t)|.
bool springForStiffness(float stiffness, float* frequencyHz, float* dampingRatio) {
    const double q = 1.0 - 2.0 * static_cast<double>(stiffness);
    if (q <= 0.1) {
        return false; // 99 % or more of the error gone in one step: rigid
    }
    const double decay = -std::log(q); // zeta w dt
    const double turn = std::acos(q);  // w_d dt
    const double omegaDt = std::sqrt(decay * decay + turn * turn);
    *frequencyHz = static_cast<float>(omegaDt / box2dTimeStep / (2.0 * pi));
    *dampingRatio = static_cast<float>(decay / omegaDt);
    return true;
}

Box2dMirror mirrorWorld(const World& source, int width, int height) {
    Box2dMirror mirror;
    const float gravity = -ourGravity / pixelsPerMetre / (box2dTimeStep * box2dTimeStep);
    mirror.world = new b2World(b2Vec2(0.0f, gravity));
    // Ours simulates every body every step; a sleeping Box2D body costs nothing,
    // so sleep would compare work with no work.
    mirror.world->SetAllowSleeping(false);
    createWalls(mirror.world, width, height);

    BodyPair pairs[listCapacity];
    int count = addGroupBodies(mirror.world, source.groupA, pairs, 0);
    count = addGroupBodies(mirror.world, source.groupB, pairs, count);
    mirror.bodyCount = count;
    addGroupJoints(&mirror, source.groupA, pairs, count);
    addGroupJoints(&mirror, source.groupB, pairs, count);
    return mirror;
}

void stepMirror(Box2dMirror* mirror) {
    mirror->world->Step(box2dTimeStep, box2dVelocityIterations, box2dPositionIterations);
}

void releaseMirror(Box2dMirror* mirror) {
    delete mirror->world;
    mirror->world = nullptr;
}
