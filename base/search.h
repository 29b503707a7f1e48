// The search for a program by name, as the system runs it: the current folder
// and the PATH folders, each with the PATHEXT extensions. It reads the
// environment (env.h) and the file system (status.h) through their own
// headers.
#pragma once
#include "error.h"
#include "str.h"

// Finds the program `name` (without a folder or ";", e.g. "reg.exe"); *out receives
// the path to run (left as it is when the search fails).
//
// Folders: the current one first (candidates as bare relative names such as
// "reg.exe", which the system resolves against the current folder, unless the variable
// NoDefaultCurrentDirectoryInExePath is present), then the PATH entries
// (split at ";" outside double quotes, quotes removed, empty ones skipped).
// In each: name itself when its last element holds a ".", then name with each
// PATHEXT extension (lower-cased, empty items dropped, "." added where
// missing; .com .exe .bat .cmd when PATHEXT is empty, none when it holds only
// ";"). The first candidate whose status succeeds and is no folder is the
// folder's match.
//
// Only an absolute match through PATH is returned. A match in the current
// folder or through a relative PATH entry is remembered; a later PATH match
// that is not the same file as the remembered one fails the search, and so
// does a remembered match when PATH ends without an absolute one.
//
// Errors: op "exec", path name, code errorFileNotFound (error.h) both when
// nothing is found and when the search fails as above. Without PATH entries
// nothing can be returned, so the search then fails without any probe.
//
// Every candidate is joined in one buffer, so the memory a search takes does
// not grow with the number of probes it makes.
Error findProgram(const Sv& name, Str* out);
