// The table handling that every scene builder shares.
#pragma once

#include "physics/world.h"

// Every structural body of every scene stands at this z, so that no velocity
// or correction in z ever arises between them.
constexpr float sceneZ = 500.0f;

// Sizes the group for its structure and creates its three tables, all empty.
void createGroupTables(BodyGroup* group, int bodyCount, int constraintCount);

// Creates the constraint of one slot between two of the group's bodies, drawn
// by the visual of the same slot, and stores it (or none) in that slot.
void connectSlot(BodyGroup* group, int slot, int bodyA, int bodyB, float stiffness);

// The visuals table is only needed while building.
void releaseVisualTable(BodyGroup* group);
