/*
 * Lets CreateProcessW choose the program for a command line given with no application name, reads
 * the full path of the image it chose from the suspended process, then ends that process before it
 * runs.
 */
#include <string>
#include <vector>

#include "file.h"
#include "handle.h"
#include "json.h"
#include "tools.h"

int resolve(const wchar_t* outPath, const wchar_t* cmdline) {
    // CreateProcessW may write into its command line, so it is given a writable copy that includes
    // the terminator.
    std::vector<wchar_t> line(cmdline, cmdline + wcslen(cmdline) + 1);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return writeFile(outPath, "{\"image\": null, \"error\": " + std::to_string(GetLastError()) + "}\n") ? 0 : 3;
    KernelHandle process(pi.hProcess), thread(pi.hThread);
    wchar_t image[32768];
    DWORD n = 32768;
    // When the query fails, n is 0 and the image is written as empty text.
    if (!QueryFullProcessImageNameW(process.get(), 0, image, &n)) n = 0;
    TerminateProcess(process.get(), 1);
    return writeFile(outPath, "{\"image\": " + jsonText(image, n) + "}\n") ? 0 : 3;
}
