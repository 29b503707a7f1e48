#include "platform.h"
#include "search.h"
#include "win.h"

namespace {

// Identity of the file at path itself (a link is not followed), or false.
bool fileId(const Sv& path, BY_HANDLE_FILE_INFORMATION* info) {
    FileHandle f(CreateFileW(w(fsPath(path)), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return f.valid() && GetFileInformationByHandle(f.get(), info);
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
