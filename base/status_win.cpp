/*
 * Answers the portable status rule's questions from Windows. Each handle read goes through
 * fileInfo, which opens the path with access 0 and full sharing. The followed read and the
 * identity read differ only in FILE_FLAG_OPEN_REPARSE_POINT, which stops the open at a link
 * itself.
 */
#include "status.h"

#include "win.h"

bool fileInfo(const Sv& path, DWORD flags, BY_HANDLE_FILE_INFORMATION* info) {
    FileHandle f(CreateFileW(fsPath(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, flags, nullptr));
    return f.valid() && GetFileInformationByHandle(f.get(), info);
}

uint32_t ownAttributes(const Sv& path, uint32_t* code) {
    // The error code is taken whatever the result; callers use it only when noAttributes comes
    // back.
    DWORD a = GetFileAttributesW(fsPath(path));
    *code = GetLastError();
    return a;
}

uint32_t followedAttributes(const Sv& path, uint32_t* code) {
    BY_HANDLE_FILE_INFORMATION info;
    // FILE_FLAG_BACKUP_SEMANTICS lets the open take a folder too; without the reparse flag the
    // open follows links to their target.
    bool ok = fileInfo(path, FILE_FLAG_BACKUP_SEMANTICS, &info);
    *code = GetLastError();
    return ok ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

namespace {

// Identity of the file at path itself (a link is not followed), or false.
bool fileId(const Sv& path, BY_HANDLE_FILE_INFORMATION* info) {
    return fileInfo(path, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, info);
}

}  // namespace

bool sameFile(const Sv& a, const Sv& b) {
    BY_HANDLE_FILE_INFORMATION x, y;
    // Either open failing gives false, so two unreadable paths never count as one file.
    if (!fileId(a, &x) || !fileId(b, &y)) return false;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}
