// The books of the native memAlloc (native_platform.cpp), for the tests.
#pragma once
#include <stddef.h>

// Bytes memAlloc has handed out since the process started.
size_t memHandedOut();

// Gives back every block memAlloc has handed out, for a caller that runs the
// programs' code many times over in one process (a fuzz target, after each
// input). No text or array of the programs may be alive.
void memReleaseAll();
