// What the programs ask of the system, beyond the message box and processes.
#pragma once
#include "error.h"
#include "str.h"

// The value of an environment variable; unset reads as empty. The name is
// matched without regard to case, as Windows does.
Str envGet(const Sv& name);

// Whether the variable is present at all (present and empty counts).
bool envHas(const Sv& name);

// Creates path and every missing parent. An existing folder is success; a
// file standing at path or at a parent fails with "mkdir", the path where
// creation stopped and ERROR_PATH_NOT_FOUND.
Error makeFolders(const Sv& path);

// Writes a whole file: one open that creates it or truncates it (write
// access only, shared for reading and writing, normal attribute), all bytes,
// the close; failures are "open", "write" and "close" with the path.
Error writeWhole(const Sv& path, const void* data, size_t size);

// Status of path with links followed, as readStatus (status.h) decides it
// from GetFileAttributesW and an open with access 0: none when it leads to a
// file or a folder, with *isFolder set; else "stat" with the deciding code.
Error fileStatus(const Sv& path, bool* isFolder);

// path as a full path: unchanged when it already is one, else resolved
// against the current folder (of its drive, for "C:x"). Unchanged when the
// system cannot resolve it.
Str absolutePath(const Sv& path);

// Removes a file.
Error removeFile(const Sv& path);

// The system's description of a Windows error code, by the rule of
// describeCode (describe.h) over FormatMessageW.
Str describeError(uint32_t code);
