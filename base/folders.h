// Folder creation.
#pragma once
#include "error.h"
#include "str.h"

// Creates path and every missing parent. An existing folder is success; a
// file standing at path or at a parent fails with "mkdir", the path where
// creation stopped and ERROR_PATH_NOT_FOUND.
Error makeFolders(const Sv& path);
