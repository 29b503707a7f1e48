// Helpers for the files that talk to Windows: the one header that includes
// windows.h, for *_win.cpp files alone.
#pragma once
// Without the parts no program here uses (sockets, RPC, OLE, shell): each
// Windows file parses about a quarter less, in the build and in the lint.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "handle.h"
#include "path.h"
#include "utf.h"

// LOAD_LIBRARY_SEARCH_SYSTEM32 where the loader knows the flag, else 0; set
// once at entry.
extern DWORD dllSearch;  // NOLINT(bugprone-dynamic-static-initializers): a declaration, zero until entry

// UTF-16 for a Windows call; the text is one the programs made, so it holds no NUL.
inline const wchar_t* wideText(const U16& u) { return reinterpret_cast<const wchar_t*>(u.ptr()); }

// The path in the form a file call takes: the extended-length "\\?\" form
// when its full path is too long for the call's classic limit (callPath in path.h), which
// the programs cannot lift otherwise (a manifest's long-path awareness holds
// only where policy allows it, so theirs declares none). Only the call sees
// this form; null when the path holds a NUL byte. The text lies in a buffer
// that the next fsPath call reuses: hand it to one call right away.
const wchar_t* fsPath(const Sv& path, FileCall call = FileCall::other);

// The handle information of path, opened with access 0 and the CreateFileW
// flags given (FILE_FLAG_BACKUP_SEMANTICS for folders, with
// FILE_FLAG_OPEN_REPARSE_POINT for a link itself); false with the last error
// set when it cannot be had.
bool fileInfo(const Sv& path, DWORD flags, BY_HANDLE_FILE_INFORMATION* info);
