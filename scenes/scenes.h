// The scene table and the builders that fill an empty world.
#pragma once

#include "physics/world.h"

constexpr int sceneCount = 8;

void buildScene(); // builds world.sceneNumber into the World's (fresh) lists

void buildChain(BodyGroup* group, int count, float stiffness, float angle);
void buildTriangle(BodyGroup* group, float stiffness);
void buildBracedSquare(BodyGroup* group, float stiffness);
void buildWheel(BodyGroup* group, int spokeCount, float stiffness);
void buildFigure(BodyGroup* group);
