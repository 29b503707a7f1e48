/*
 * Holds a file open for reading while sharing only reads, creates a marker once it is held, then
 * sleeps for the given time.
 */
#include <string>

#include "file.h"
#include "handle.h"
#include "tools.h"

int hold(const wchar_t* path, DWORD ms, const wchar_t* marker) {
    FileHandle h(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.valid()) return 3;
    writeFile(marker, std::string());
    Sleep(ms);
    return 0;
}
