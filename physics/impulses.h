// Moves of whole groups from outside the step: the Space kick and the
// translation that sets a scene's two structures apart.
#pragma once

#include "physics/world.h"

void setBodyVelocity(Body* body, float angle, float speed);
void setGroupVelocity(BodyGroup* group, float angle, float speed);
void spinGroup(BodyGroup* group, float angle, float speed);
void kickGroups(); // seeded by elapsedMs
void translateGroup(BodyGroup* group, float dx, float dy);
