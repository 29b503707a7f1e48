// The whole-file write, apart from the other file calls: the link keeps every
// import of each object it takes, so only the programs that write files
// (the setup) import WriteFile.
#include "write.h"
#include "win.h"

Error writeWhole(const Sv& path, const void* data, size_t size) {
    FileHandle f(CreateFileW(fsPath(path), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    // One failure call for the three steps, op naming the one that failed:
    // smaller than a call of its own for each.
    const char* op = "open";
    uint32_t code = 0;
    if (f.valid()) {
        op = "write";
        auto p = static_cast<const unsigned char*>(data);
        while (size > 0) {
            DWORD chunk = size > 0x40000000 ? 0x40000000 : DWORD(size);
            DWORD done = 0;
            if (!WriteFile(f.get(), p, chunk, &done, nullptr)) break;
            if (done == 0) {
                code = ERROR_WRITE_FAULT;
                break;
            }
            p += done;
            size -= done;
        }
        if (size == 0) {
            op = "close";
            if (f.close()) return Error();
        }
    }
    return fail(op, path, code ? code : GetLastError());
}
