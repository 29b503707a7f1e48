/*
 * The constructor opens the temporary file and, if asked, the pipe; fill puts them in STARTUPINFOW
 * before the process is created. started then drops the driver's copies and starts a reader
 * thread. The thread reads to the pipe's end and stores the time in End, which a shared_ptr keeps
 * alive while either side holds it.
 */
#include "stdhandles.h"

namespace {

// bInheritHandle TRUE lets handles made with it pass to a process created with inheritance on.
SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};

HANDLE tempFile() {
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"drv", 0, name)) return INVALID_HANDLE_VALUE;
    // Delete-on-close removes the file once the last handle to it, the driver's or the program's,
    // closes.
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

StdHandles::StdHandles(bool outputPipe) : file_(tempFile()) {
    if (!outputPipe) return;
    HANDLE read = nullptr, write = nullptr;
    // Without the file no pipe is made, and ok_ is false.
    ok_ = file_.valid() && CreatePipe(&read, &write, &inherit, 0);
    if (!ok_) return;
    pipeWrite_ = KernelHandle(write);
    end_ = std::make_shared<End>(KernelHandle(read));
    ok_ = SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0) != 0;  // the reader's end stays the driver's
}

bool StdHandles::fill(STARTUPINFOW& si) const {
    if (!file_.valid()) return false;
    si.dwFlags = STARTF_USESTDHANDLES;
    // All three handles point at the file first; a pipe then replaces standard output alone.
    si.hStdInput = si.hStdOutput = si.hStdError = file_.get();
    if (pipeWrite_.valid()) si.hStdOutput = pipeWrite_.get();
    return true;
}

void StdHandles::started() {
    file_.close();
    if (!pipeWrite_.valid()) return;
    // The driver's write end must close, or the reader would never see the end of the pipe.
    pipeWrite_.close();
    // The reader holds its own reference: it may still be reading when the
    // driver is done with this.
    auto* ref = new std::shared_ptr<End>(end_);
    KernelHandle reader(CreateThread(nullptr, 0, readToEnd, ref, 0, nullptr));
    // With no thread the reference is freed here and the end time stays -1.
    if (!reader.valid()) delete ref;
}

DWORD WINAPI StdHandles::readToEnd(void* param) {
    std::unique_ptr<std::shared_ptr<End>> ref(static_cast<std::shared_ptr<End>*>(param));
    End& end = **ref;
    char buf[512];
    DWORD n = 0;
    // ReadFile fails once every write end is closed; the data read is discarded.
    while (ReadFile(end.read.get(), buf, sizeof buf, &n, nullptr)) {}
    // t is atomic because outputEndT reads it from another thread.
    end.t = nowMs();
    end.read.close();
    return 0;
}
