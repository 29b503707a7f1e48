// What the install and uninstall floors share: the records of the job the
// bench generates for them (bench/floors.py), and the two steps both repeat,
// a child started the way our programs start one and a message box
// (floor_job.cpp).
#pragma once
#include <windows.h>

// One child: its full path and its command line, as our programs would find
// and write them, and the folder it starts in (null: ours).
struct FloorChild {
    const wchar_t* app;
    wchar_t* line;  // in writable memory: CreateProcessW may write to it
    const wchar_t* dir;
};

// One carried file and where it goes.
struct FloorFile {
    const wchar_t* path;
    const unsigned char* data;
    unsigned long long size;
};

// Starts c with the creation flags given, the null device as its standard
// handles and the one handle it inherits; when wait, waits for its end. False
// when it could not be started, or was waited for and did not exit with 0.
bool startChild(const FloorChild& c, DWORD flags, bool wait);

// The button that closed the box, or 0 when it could not be shown. user32.dll
// is loaded at the first box, from system32, as ours load it.
int showBox(const wchar_t* caption, const wchar_t* text, UINT style);
