// The file removal.
#pragma once
#include "error.h"
#include "str.h"

// Removes a file; fails with "remove" and the path.
Error removeFile(const Sv& path);
