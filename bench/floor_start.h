// What every floor does first, as our programs do: DLLs loaded by bare name
// come from system32 alone, where the system has the call.
#pragma once
#include <windows.h>

inline void floorRestrictSearch() {
    using SetDirsFn = BOOL(WINAPI*)(DWORD);
    auto setDirs = reinterpret_cast<SetDirsFn>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryExA("kernel32", nullptr, 0), "SetDefaultDllDirectories")));
    if (setDirs) setDirs(LOAD_LIBRARY_SEARCH_SYSTEM32);
}
