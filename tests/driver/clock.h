// The driver's clock: times are ms since the program under test was started,
// on the system's clock, so that the times the system keeps for each process
// (its creation and its end) read on the same scale; a sequence number orders
// what was recorded within the same tick.
#pragma once
#include <stddef.h>

using i64 = long long;

// Sets time 0 to now.
void clockStart();
// 100 ns ticks since clockStart.
i64 nowTicks();
// ms since clockStart.
i64 nowMs();
// A FILETIME value of the system's (100 ns since 1601) as ticks since clockStart.
i64 ticksOf(unsigned long long fileTime);
// 0, 1, 2, ... in the order of the calls.
size_t nextSeq();
