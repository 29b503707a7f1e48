// The floor for the install's figures: the least a program can do for the
// same install as our setup.exe. It makes the install folder, writes the three
// carried files, runs the same nine children (two PowerShell, seven reg.exe)
// one after the other, shows the completion box and starts the launcher.
// Every path and command line is compiled in, from the job bench/floors.py
// generates for the bench's user (floor-setup-job.s), so nothing is searched,
// joined or quoted at run time; the carried files are included byte for byte.
// No C runtime, an entry point of its own, kernel32.dll alone.
#include "floor_job.h"
#include "floor_start.h"

// The job: each table ends with an entry of nulls.
extern "C" {
extern const wchar_t floorInstallDir[];
extern const FloorFile floorFiles[];
extern const FloorChild floorChildren[];
extern const FloorChild floorLauncher;
extern const wchar_t floorCaption[];
extern const wchar_t floorCompleted[];
}

namespace {

bool writeFile(const FloorFile& f) {
    HANDLE h = CreateFileW(f.path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    bool ok = WriteFile(h, f.data, DWORD(f.size), &done, nullptr) && done == f.size;
    return CloseHandle(h) && ok;
}

}  // namespace

// Each failure ends the floor with a status of its own, which the bench sees.
extern "C" void floorSetupEntry() {
    floorRestrictSearch();
    // The folders above it are left by the install the bench ran before.
    if (!CreateDirectoryW(floorInstallDir, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) ExitProcess(1);
    for (const FloorFile* f = floorFiles; f->path; ++f)
        if (!writeFile(*f)) ExitProcess(2);
    for (const FloorChild* c = floorChildren; c->app; ++c)
        if (!startChild(*c, 0, true)) ExitProcess(3);
    if (showBox(floorCaption, floorCompleted, MB_OK | MB_ICONINFORMATION) == 0) ExitProcess(4);
    if (!startChild(floorLauncher, 0, false)) ExitProcess(5);
    ExitProcess(0);
}
