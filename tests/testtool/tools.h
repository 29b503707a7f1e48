// The tools testtool.exe holds, one per file; main.cpp reads the command line.
#pragma once
#include <windows.h>

// The system's message for a Windows error code in one language (0 for the
// default), exactly as FormatMessageW gives it (inserts ignored, nothing
// trimmed), written to outPath in UTF-8; 1 and no file when it has none there.
int message(DWORD code, DWORD lang, const wchar_t* outPath);

// Keeps path open for reading without write sharing for ms ms, creating the
// file marker once it is held.
int hold(const wchar_t* path, DWORD ms, const wchar_t* marker);

// Opens the desktop (Wine starts its desktop process for it, with this process's
// display), creates the file marker, then keeps the desktop open until ended:
// Wine closes a desktop once no process uses it, and the next process to need one
// starts it again with whatever display that process has, or none.
int desktop(const wchar_t* marker);

// Runs program in a job with the variables set (NAME=VALUE each) and writes
// {"exitCode", "processes", "images", "timedOut"} to outPath. It needs no
// user32.dll and no display, for the runs that take those away.
int spawn(const wchar_t* outPath, DWORD timeoutMs, wchar_t** vars, int varCount, const wchar_t* program);

// HKCU\subkey through the registry API, as {"exists", "values", "subkeys"}.
int regdump(const wchar_t* subkey, const wchar_t* outPath);

// Starts cmdline as Windows runs a command line with no application name,
// suspended, writes {"image": PATH} of the program the system picked and ends
// the process unrun.
int resolve(const wchar_t* outPath, const wchar_t* cmdline);

// A shortcut read back through the shell-link interface, as JSON.
int readlnk(const wchar_t* lnk, const wchar_t* outPath);

// Adds the bytes of dataPath to the image at path as RCDATA id in language
// lang, through BeginUpdateResourceW/UpdateResourceW/EndUpdateResourceW as a
// resource editor does, keeping the resources it has. Writes
// {"failed": null}, or {"failed": CALL, "error": CODE} for the call that failed.
int addResource(const wchar_t* path, WORD id, WORD lang, const wchar_t* dataPath, const wchar_t* outPath);

// Every resource of the image at path, mapped as an image resource file and
// read through the resource API: {"failed": null, "resources": [{"type",
// "name", "lang", "data" (hex)}]}, or {"failed": CALL, "error": CODE}.
int readResources(const wchar_t* path, const wchar_t* outPath);
