/*
 * Shows one MessageBoxW built from the command line and exits with the value it returned.
 */
#include "showbox.h"

#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include <string>

int showBox(int argc, wchar_t** argv) {
    // argv holds the driver, the --show-box switch, STYLE, CAPTION and TEXT.
    if (argc != 5) {
        fwprintf(stderr, L"usage: testdriver --show-box STYLE CAPTION TEXT\n");
        return 2;
    }
    // Parsed as hex with an optional 0x; text that does not parse gives 0.
    UINT style = static_cast<UINT>(wcstoul(argv[2], nullptr, 16));
    std::wstring text;
    for (const wchar_t* p = argv[4]; *p; p++) {
        // Only a backslash followed by n is turned into LF; any other backslash is kept.
        if (p[0] == L'\\' && p[1] == L'n') {
            text += L'\n';
            p++;
        } else {
            text += *p;
        }
    }
    int r = MessageBoxW(nullptr, text.c_str(), argv[3], style);
    if (r <= 0) {  // Windows fails with 0; Wine without a display returns -1
        DWORD e = GetLastError();
        fwprintf(stderr, L"testdriver: MessageBoxW failed, error %lu\n", static_cast<unsigned long>(e));
    }
    return r;
}
