#include "folders.h"

#include "path.h"
#include "win.h"

namespace {

DWORD attributes(const Sv& path) { return GetFileAttributesW(fsPath(path)); }

bool isFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Length of the parent of path; 0 for a single relative element.
size_t parentLen(const Sv& path) {
    size_t i = path.n;
    while (i > 0 && path[i - 1] == '\\') i--;  // trailing separators
    while (i > 0 && path[i - 1] != '\\') i--;  // the last element
    while (i > 0 && path[i - 1] == '\\') i--;  // the separators before it
    return i;
}

}  // namespace

Error makeFolders(const Sv& path) {
    DWORD a = attributes(path);
    DWORD code = ERROR_PATH_NOT_FOUND;  // for a file standing there
    if (a == INVALID_FILE_ATTRIBUTES) {
        size_t parent = parentLen(path);
        // A drive or a \\server\share is never created: it exists or the create below fails.
        if (parent > pathVolumeLen(path)) {
            Error e = makeFolders(path.sub(0, parent));
            if (e) return e;
        }
        if (CreateDirectoryW(fsPath(path, FileCall::createDirectory), nullptr)) return Error();
        code = GetLastError();
        // Made meanwhile by someone else, or a file there after all.
        a = attributes(path);
        if (code == ERROR_ALREADY_EXISTS) code = ERROR_PATH_NOT_FOUND;
    }
    // One test and one failure for both: what stood there at first, or after the create failed.
    if (isFolder(a)) return Error();
    return fail("mkdir", path, code);
}
