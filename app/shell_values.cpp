/*
 * Storage for the shell's shared values, all zero until first written.
 */
#include "app/shell_values.h"

char windowTitle[windowTitleSize];
int windowWidth;
int windowHeight;
std::int32_t elapsedMs;
