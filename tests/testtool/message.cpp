/*
 * Looks up the system's text for an error code in one language and writes it to a file as UTF-8,
 * returning 1 when there is no such message.
 */
#include <string>

#include "file.h"
#include "tools.h"

int message(DWORD code, DWORD lang, const wchar_t* outPath) {
    wchar_t buf[4096];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, lang, buf, 4096,
                             nullptr);
    if (n == 0) return 1;
    char out[16384];
    // If the conversion fails, len is 0, and an empty file is written rather than none.
    int len = WideCharToMultiByte(CP_UTF8, 0, buf, int(n), out, sizeof out, nullptr, nullptr);
    return writeFile(outPath, std::string(out, len > 0 ? size_t(len) : 0)) ? 0 : 3;
}
