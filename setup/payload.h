// What the setup carries and where each carried file goes.
#pragma once
#include "error.h"
#include "product.h"
#include "store.h"
#include "str.h"

// The carried files' names in the store: each installed file's name under "payload/".
#define CARRIED_FOLDER "payload/"

// The store of the carried files (payload_win.cpp): the launcher, the icon and
// the uninstaller, in this order. Its names are the setup's one copy of them:
// views of their own would be copies among the constants.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers): a declaration, of constants
extern const Embedded payloadStore[3];

// The installed file's name, read off its carried name: the setup then holds
// each name once.
inline Sv installedName(const Sv& carried) { return carried.from(sizeof CARRIED_FOLDER - 1); }

// Reads the whole file `name` from the setup's payload store and writes it
// to target as one whole-file write.
Error writeEmbedded(const Sv& name, const Sv& target);
