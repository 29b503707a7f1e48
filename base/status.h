// Whether a path leads to a file or a folder, with links followed, and
// whether two paths name the same file. The rule is portable (status.cpp);
// the reads it decides on are the system's (status_win.cpp), or the unit
// tests' fake file system.
#pragma once
#include <stdint.h>

#include "error.h"
#include "str.h"

constexpr uint32_t noAttributes = 0xFFFFFFFF;  // INVALID_FILE_ATTRIBUTES
constexpr uint32_t attributeFolder = 0x10;     // FILE_ATTRIBUTE_DIRECTORY
constexpr uint32_t attributeReparse = 0x400;   // FILE_ATTRIBUTE_REPARSE_POINT

// Status of path: none when it leads to a file or a folder, with *isFolder
// set; else "stat", the path and the code of the read that decided. The own
// attributes decide, unless they show a reparse point (a symbolic link, a
// junction) or could not be read on a share root (\\server\share, with or
// without a separator after it), whose own attributes never can be: then the
// read through links decides, except where it fails with
// ERROR_CANT_ACCESS_FILE on a path whose own attributes were read, which is
// an app execution alias (only process creation follows it): still a file.
Error fileStatus(const Sv& path, bool* isFolder);

// The system's reads.

// Attributes of the path itself, a link's own (GetFileAttributesW), or
// noAttributes with the error code in *code.
uint32_t ownAttributes(const Sv& path, uint32_t* code);

// Attributes of what path leads to, links followed (an open with access 0),
// or noAttributes with the error code in *code.
uint32_t followedAttributes(const Sv& path, uint32_t* code);

// Whether a and b are the same file (same volume serial number and file
// index), links not followed; false when either cannot be opened.
bool sameFile(const Sv& a, const Sv& b);
