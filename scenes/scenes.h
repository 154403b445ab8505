// The scene table and the builders that fill an empty world.
#pragma once

#include "physics/world.h"

// Builds world.sceneNumber into the World's (fresh) lists; a number outside
// 0 to 7 leaves both groups empty.
void buildScene();

// A chain needs count >= 2 and a wheel spokeCount >= 3; otherwise nothing is built.
void buildChain(BodyGroup* group, int count, float stiffness, float angle);
void buildTriangle(BodyGroup* group, float stiffness);
void buildBracedSquare(BodyGroup* group, float stiffness);
void buildWheel(BodyGroup* group, int spokeCount, float stiffness);
void buildFigure(BodyGroup* group);
