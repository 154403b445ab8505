// One simulation step: integration under gravity with the window edges as walls,
// the constraint passes, and the placing of the constraint pictures.
#pragma once

#include "physics/world.h"

void stepWorld();
void integrateBodies(BodyList* list);
bool collideWithEdges(Body* body);           // true on a hard hit
void solveConstraints(ConstraintList* list); // coincident endpoints: left alone
void updateVisuals(ConstraintList* list);
void copyStickAngles(BodyGroup* group);
