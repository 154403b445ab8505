// One simulation step: integration under gravity with the window edges as walls,
// the constraint passes, and the placing of the constraint pictures. The step
// makes no call outward: the sound rows of its hard hits are left in
// world.hits for the caller to play (the shell) or print (the trace tool).
#pragma once

#include "physics/world.h"

void stepWorld(); // clears world.hits first
// Appends the row of every hard hit of a body with a sound to world.hits.
void integrateBodies(BodyList* list);
bool collideWithEdges(Body* body);           // true on a hard hit
void solveConstraints(ConstraintList* list); // coincident endpoints: left alone
void updateVisuals(ConstraintList* list);
void copyStickAngles(BodyGroup* group);
