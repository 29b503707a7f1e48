// The product's entry in the user's list of installed programs.
#pragma once
#include "str.h"

// Writes the seven values of the uninstall entry with reg.exe, one run per
// value, each waited for; every outcome is dropped.
void registerUninstall(const Sv& icon, const Sv& uninstaller);
