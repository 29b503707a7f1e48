#include "handle.h"

#include "win.h"

bool closeHandle(Handle h) { return CloseHandle(h) != 0; }
