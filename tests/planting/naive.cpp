// The control of the planting tests: loads user32.dll by bare name with the
// standard search, as the programs did before they restricted it, and shows
// one box, at which user32.dll loads what it needs by name.
#include <windows.h>

int wmain() {
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (!user32) return 2;
    using MessageBoxFn = int(WINAPI*)(HWND, const wchar_t*, const wchar_t*, UINT);
    auto show = reinterpret_cast<MessageBoxFn>(reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxW")));
    int answer = 3;  // no MessageBoxW
    if (show) answer = show(nullptr, L"naive", L"Varno Tavik Varere", MB_OK);
    FreeLibrary(user32);
    return answer;
}
