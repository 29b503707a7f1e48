// What every test double records about how it was started, as one JSON file
// in the folder named by VARNO_RECORD_DIR: <name>-<pid>.json.
#pragma once
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "file.h"
#include "json.h"

namespace record {

inline std::wstring env(const wchar_t* name) {
    wchar_t buf[32768];
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    return n && n < 32768 ? std::wstring(buf, n) : std::wstring();
}

// The three standard handles: the type of each (GetFileType), whether it is
// a console, and for a character device that is no console (the null
// device) whether a read gives the end at once and a write is taken. A
// console or a pipe is never read, so that the double cannot wait on it.
inline std::string stdio() {
    const DWORD ids[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    std::string j = "\"stdio\": [";
    for (int i = 0; i < 3; i++) {
        HANDLE h = GetStdHandle(ids[i]);
        DWORD type = h && h != INVALID_HANDLE_VALUE ? GetFileType(h) : FILE_TYPE_UNKNOWN;
        DWORD mode = 0;
        bool console = type == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
        bool works = false;
        if (type == FILE_TYPE_CHAR && !console) {
            char byte = 'x';
            DWORD n = 1;
            works =
                i == 0 ? ReadFile(h, &byte, 1, &n, nullptr) && n == 0 : WriteFile(h, &byte, 1, &n, nullptr) && n == 1;
        }
        j += std::string(i ? ", " : "") + "{\"type\": " + std::to_string(type) +
             ", \"console\": " + (console ? "true" : "false") + ", \"works\": " + (works ? "true" : "false") + "}";
    }
    return j + "]";
}

// The console the double is attached to: whether it has a window
// (GetConsoleWindow) and how many processes share it (GetConsoleProcessList,
// 0 without a console at all).
inline std::string console() {
    DWORD pids[64];
    DWORD n = GetConsoleProcessList(pids, 64);
    return std::string("\"console\": {\"window\": ") + (GetConsoleWindow() ? "true" : "false") +
           ", \"processes\": " + std::to_string(n) + "}";
}

// The record's common part: the process id and creation time, argv as
// CommandLineToArgvW gives it, the raw command line, the current folder, the
// whole environment, the standard handles and the console. `extra` is added
// as more JSON members.
inline std::string common(const std::string& extra) {
    const wchar_t* raw = GetCommandLineW();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(raw, &argc);
    // When the process was created, in 100 ns steps: the order in which the
    // doubles were started (process ids are not in order).
    FILETIME created{}, unused{};
    GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused);
    unsigned long long startedT =
        (static_cast<unsigned long long>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    std::string j = "{\"pid\": " + std::to_string(GetCurrentProcessId()) +
                    ", \"startedT\": " + std::to_string(startedT) + ", \"argv\": [";
    for (int i = 0; i < argc; i++) j += (i ? ", " : "") + jsonText(argv[i], wcslen(argv[i]));
    j += "], \"commandLine\": " + jsonText(raw, wcslen(raw));
    wchar_t cwd[32768];
    DWORD n = GetCurrentDirectoryW(32768, cwd);
    j += ", \"cwd\": " + jsonText(cwd, n) + ", \"env\": {";
    wchar_t* block = GetEnvironmentStringsW();
    bool first = true;
    for (wchar_t* p = block; *p; p += wcslen(p) + 1) {
        const wchar_t* eq = wcschr(p + 1, L'=');  // "=C:" style entries start with '='
        if (!eq) continue;
        j += (first ? "" : ", ") + jsonText(p, size_t(eq - p)) + ": " + jsonText(eq + 1, wcslen(eq + 1));
        first = false;
    }
    FreeEnvironmentStringsW(block);
    j += "}, " + stdio() + ", " + console();
    if (!extra.empty()) j += ", " + extra;
    return j + "}\n";
}

// Writes the record; returns false when VARNO_RECORD_DIR is unset or the file cannot be written.
inline bool write(const wchar_t* name, const std::string& json) {
    std::wstring dir = env(L"VARNO_RECORD_DIR");
    if (dir.empty()) return false;
    return writeFile(dir + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L".json", json);
}

}  // namespace record
