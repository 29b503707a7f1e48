// Windows path texts, handled lexically (path.cpp); only absolutePath asks the system.
#pragma once
#include <initializer_list>

#include "str.h"

// Joins the non-empty elements with "\" (none after a bare drive such as
// "C:", which gives the drive-relative "C:x") and cleans the result.
// No elements left gives the empty text.
Str pathJoin(std::initializer_list<Sv> elems);

// pathJoin into *out, emptied first and keeping its block, for a join made
// over and over (the program search's candidates). No element may view *out.
void pathJoinInto(Str* out, const std::initializer_list<Sv>& elems);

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

// path as a full path: unchanged when it already is one, else resolved
// against the current folder (of its drive, for "C:x") by the system
// (path_win.cpp). Unchanged when the system cannot resolve it.
Str absolutePath(const Sv& path);

// The longest plain path a file call takes, in UTF-16 units with the
// terminating NUL: CreateDirectoryW keeps room for an 8.3 name in the folder,
// the others stop at MAX_PATH.
constexpr size_t folderCallLimit = 248;
constexpr size_t fileCallLimit = 260;

// The file calls the programs make, by the limit they put on a plain path.
enum class FileCall { createDirectory, other };

// The limit of call, as above.
size_t callLimit(FileCall call);

// Units in front of a full path that extendedPath needs for its prefix.
constexpr size_t extendedRoom = 7;

// How a call that takes plain paths of up to `limit` units gets a path whose
// full path (fullLen units, as GetFullPathNameW gives it) lies in buf after
// extendedRoom free units. The full path decides: a relative, drive-relative
// or rooted path can be short as written and too long in full.
//
// As written (result 0) when the full path fits, when the path is a \\?\ or
// \\.\ path (its full path starts so), which must reach the system untouched,
// or when the full path is neither a drive nor a share path. Otherwise in its
// extended-length form, which has no such limit, written to the start of
// buf: \\?\ and the full path (C:\x), or \\?\UNC and the full path less its
// first "\" (\\server\share\x); the result is its length.
size_t extendedPath(char16_t* buf, size_t fullLen, size_t limit);

// What a call with `limit` gets for a path: plain (the path as written, in
// UTF-16, null when it has none), or its extended-length form, which
// extendedPath builds in buf from the full path there (fullLen units after
// extendedRoom; 0 when the system could not resolve the path), with a NUL
// put after it.
const char16_t* callPath(const char16_t* plain, char16_t* buf, size_t fullLen, size_t limit);
