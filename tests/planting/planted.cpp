// A DLL that no program under test may load. Planted beside one under the
// name of a system DLL, it leaves planted-PID.txt next to itself, holding the
// path of the program that loaded it, and refuses to load.
#include <windows.h>

#include <string>

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t buf[MAX_PATH];
    DWORD n = GetModuleFileNameW(self, buf, MAX_PATH);
    if (n == 0 || n == MAX_PATH) return FALSE;
    std::wstring marker(buf, n);
    marker.resize(marker.rfind(L'\\') + 1);
    marker += L"planted-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    char program[4 * MAX_PATH];
    int len = WideCharToMultiByte(CP_UTF8, 0, buf, int(n), program, sizeof program, nullptr, nullptr);
    HANDLE f = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD put = 0;
        WriteFile(f, program, DWORD(len), &put, nullptr);
        CloseHandle(f);
    }
    return FALSE;
}
