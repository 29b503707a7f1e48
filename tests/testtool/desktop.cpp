#include <string>

#include "file.h"
#include "tools.h"

namespace {

// Kept for the process's life, which holds the desktop.
HMODULE user32;

}  // namespace

int desktop(const wchar_t* marker) {
    // Loaded here, not imported: testtool's other runs go where user32.dll is taken away.
    user32 = LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!user32) return 3;
    using GetDesktopWindowFn = HWND(WINAPI*)();
    auto getDesktopWindow =
        reinterpret_cast<GetDesktopWindowFn>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDesktopWindow")));
    if (!getDesktopWindow || !getDesktopWindow()) return 3;
    if (!writeFile(marker, std::string())) return 3;
    Sleep(INFINITE);
    return 0;
}
