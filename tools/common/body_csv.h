// The body list as CSV, shared by verlet-trace and verlet-capture: one row per
// non-empty entry, floats with %.9g so that each reads back to the same float.
#pragma once

#include "physics/world.h"

#include <cstdio>

extern const char* bodyCsvHeader; // without the line feed

void writeBodyRows(std::FILE* file, int step, const BodyList* bodies);
