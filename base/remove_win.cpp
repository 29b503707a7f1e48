// The file removal, apart from the other file calls: the link keeps every
// import of each object it takes, so only the program that removes files
// (the uninstaller) imports DeleteFileW.
#include "remove.h"
#include "win.h"

Error removeFile(const Sv& path) {
    if (DeleteFileW(fsPath(path))) return Error();
    return fail("remove", path, GetLastError());
}
