// What the setup carries and where each carried file goes.
#pragma once
#include "error.h"
#include "product.h"
#include "str.h"

// The carried files' names in the setup's payload store (payload_win.cpp).
inline constexpr Sv carriedLauncher = "payload/" LAUNCHER_FILE_NAME;
inline constexpr Sv carriedIcon = "payload/" ICON_FILE_NAME;
inline constexpr Sv carriedUninstaller = "payload/" UNINSTALLER_FILE_NAME;

// Reads the whole file `name` from the setup's payload store and writes it
// to target as one whole-file write.
Error writeEmbedded(const Sv& name, const Sv& target);
