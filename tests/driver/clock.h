// The driver's clock: times are ms since the program under test was started,
// and a sequence number orders what was recorded within the same ms.
#pragma once
#include <stddef.h>

using i64 = long long;

// Sets time 0 to now.
void clockStart();
// ms since clockStart.
i64 nowMs();
// 0, 1, 2, ... in the order of the calls.
size_t nextSeq();
