#include "platform.h"
#include "search.h"
#include "win.h"

namespace {

// Identity of the file at path itself (a link is not followed), or false.
bool fileId(const Sv& path, BY_HANDLE_FILE_INFORMATION* info) {
    return fileInfo(path, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, info);
}

bool sameFile(const Sv& a, const Sv& b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    if (!fileId(a, &x) || !fileId(b, &y)) return false;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

// Function addresses only: constant-initialised, no static constructor.
constexpr SearchSys windowsSearch = {envGet, envHas, fileStatus, sameFile};

}  // namespace

const SearchSys& systemSearch() { return windowsSearch; }
