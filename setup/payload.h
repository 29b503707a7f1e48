// What the setup carries and where each carried file goes.
#pragma once
#include "error.h"
#include "product.h"
#include "str.h"

// The carried files' names in the store: each installed file's name under "payload/".
#define CARRIED_FOLDER "payload/"
inline constexpr Sv carriedLauncher = CARRIED_FOLDER LAUNCHER_FILE_NAME;
inline constexpr Sv carriedIcon = CARRIED_FOLDER ICON_FILE_NAME;
inline constexpr Sv carriedUninstaller = CARRIED_FOLDER UNINSTALLER_FILE_NAME;

// The installed file's name, read off its carried name: the setup then holds
// each name once.
inline Sv installedName(const Sv& carried) { return carried.from(sizeof CARRIED_FOLDER - 1); }

// Reads the whole file `name` from the setup's payload store and writes it
// to target as one whole-file write.
Error writeEmbedded(const Sv& name, const Sv& target);
