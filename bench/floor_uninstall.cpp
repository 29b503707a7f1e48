// The floor for the uninstall's figures: the least a program can do for the
// same uninstall as our Uninstall.exe. It asks, deletes the two shortcuts,
// runs reg.exe to delete the uninstall entry, says goodbye and starts the
// hidden PowerShell removal without waiting for it. Every path and command
// line is compiled in, from the job bench/floors.py generates for the bench's
// user (floor-uninstall-job.s), so nothing is searched, joined or quoted at
// run time. No C runtime, an entry point of its own, kernel32.dll alone.
#include "floor_job.h"
#include "floor_start.h"

// The job: the table of shortcuts ends with a null.
extern "C" {
extern const wchar_t* const floorLinks[];
extern const FloorChild floorRegDelete;
extern const FloorChild floorRemoval;
extern const wchar_t floorCaption[];
extern const wchar_t floorConfirm[];
extern const wchar_t floorFarewell[];
}

// Each failure ends the floor with a status of its own, which the bench sees.
extern "C" void floorUninstallEntry() {
    floorRestrictSearch();
    if (showBox(floorCaption, floorConfirm, MB_YESNO | MB_ICONQUESTION) != IDYES) ExitProcess(1);
    for (const wchar_t* const* link = floorLinks; *link; ++link)
        if (!DeleteFileW(*link)) ExitProcess(2);
    if (!startChild(floorRegDelete, 0, true)) ExitProcess(3);
    if (showBox(floorCaption, floorFarewell, MB_OK | MB_ICONINFORMATION) == 0) ExitProcess(4);
    // Hidden like ours: a console without a window.
    if (!startChild(floorRemoval, CREATE_NO_WINDOW, false)) ExitProcess(5);
    ExitProcess(0);
}
