// Forced into picture.cpp by the fuzz build: stb_image's blocks come zeroed.
#pragma once
#include <stdlib.h>
#define STBI_MALLOC(size) calloc(1, size)
#define STBI_REALLOC(block, size) realloc(block, size)
#define STBI_FREE(block) free(block)
