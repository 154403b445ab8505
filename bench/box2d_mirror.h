// The structures of a built World rebuilt in Box2D 2.4: each structural body a
// dynamic circle, each constraint a distance joint, the window edges one static
// chain loop. Stepping it once stands for one of our steps.
#pragma once

#include "physics/world.h"

class b2World;

// Pixels per metre. Box2D is tuned for bodies of about a metre, and 32 px
// makes our body radius exactly one metre.
constexpr float pixelsPerMetre = 32.0f;
// One of our steps is one frame at 60 Hz.
constexpr float box2dTimeStep = 1.0f / 60.0f;
constexpr int box2dVelocityIterations = 8;
constexpr int box2dPositionIterations = 3;

struct Box2dMirror {
    b2World* world = nullptr;
    int bodyCount = 0;
    int jointCount = 0;
    int rigidJointCount = 0;
};

// The frequency and damping ratio of the oscillator that our two constraint
// passes at this stiffness amount to; false when they remove the whole error
// in one step (a rigid length).
bool springForStiffness(float stiffness, float* frequencyHz, float* dampingRatio);

// Mirrors the scene now in `world` (groupA and groupB) for a window of
// width x height pixels.
Box2dMirror mirrorWorld(const World& source, int width, int height);
void stepMirror(Box2dMirror* mirror);
void releaseMirror(Box2dMirror* mirror);
