// Windows path texts, handled lexically: no call to the system.
#pragma once
#include <initializer_list>

#include "str.h"

// Joins the non-empty elements with "\" (none after a bare drive such as
// "C:", which gives the drive-relative "C:x") and cleans the result.
// No elements left gives the empty text.
Str pathJoin(std::initializer_list<Sv> elems);

// Lexical clean: "/" becomes "\", runs of separators collapse, "." goes,
// ".." removes the element before it (and cannot climb above a root), a
// trailing separator goes unless the path is a root. The volume (C: or
// \\server\share) stays as it is. A relative result whose first element holds
// a colon gets ".\" in front, so cleaning never moves it onto a drive.
Str pathClean(const Sv& path);

// Length of the volume at the start of path: 2 for "C:", the whole
// "\\server\share" prefix for a UNC path, else 0.
size_t pathVolumeLen(const Sv& path);

// True for a path that names the same place whatever the current folder:
// C:\x or \\server\share\x.
bool pathIsAbs(const Sv& path);

// Everything before the last element, cleaned (the folder that holds path).
Str pathDir(const Sv& path);
