// The whole-file write, apart from the other file calls: the link keeps every
// import of each object it takes, so only the programs that write files
// (the setup) import WriteFile.
#include "write.h"
#include "win.h"

Error writeWhole(const Sv& path, const void* data, size_t size) {
    FileHandle f(CreateFileW(fsPath(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f.valid()) return fail("open", path, GetLastError());
    auto p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
        DWORD done = 0;
        if (!WriteFile(f.get(), p, chunk, &done, nullptr)) return fail("write", path, GetLastError());
        if (done == 0) return fail("write", path, ERROR_WRITE_FAULT);  // a write that takes nothing would never end
        p += done;
        size -= done;
    }
    if (!f.close()) return fail("close", path, GetLastError());
    return Error();
}
