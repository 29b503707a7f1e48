// ole32.dll and shell32.dll load user32.dll, which some runs of the other
// tools take away; they are loaded here, when a shortcut is read, and not
// imported by testtool.exe.
#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "file.h"
#include "json.h"
#include "tools.h"

namespace {

template <typename F>
F find(HMODULE dll, const char* name) {
    // Through void (*)(): the one function pointer type GCC lets any other become.
    return dll ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name))) : nullptr;
}

struct ShellCalls {
    HMODULE ole = LoadLibraryW(L"ole32.dll"), shell = LoadLibraryW(L"shell32.dll");
    decltype(&CoInitializeEx) init = find<decltype(&CoInitializeEx)>(ole, "CoInitializeEx");
    decltype(&CoUninitialize) uninit = find<decltype(&CoUninitialize)>(ole, "CoUninitialize");
    decltype(&CoCreateInstance) create = find<decltype(&CoCreateInstance)>(ole, "CoCreateInstance");
    decltype(&CoTaskMemFree) taskFree = find<decltype(&CoTaskMemFree)>(ole, "CoTaskMemFree");
    decltype(&SHGetPathFromIDListEx) pathFromIds =
        find<decltype(&SHGetPathFromIDListEx)>(shell, "SHGetPathFromIDListEx");
    bool ok() const { return init && uninit && create && taskFree && pathFromIds; }
};

wchar_t path[32768], idPath[32768], dir[32768], icon[32768], desc[32768], args[32768];

}  // namespace

int readlnk(const wchar_t* lnk, const wchar_t* outPath) {
    ShellCalls api;
    if (!api.ok() || FAILED(api.init(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    int rc = 2;
    int index = -1;
    if (SUCCEEDED(api.create(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                             reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(lnk, STGM_READ))) {
        // Empty on failure, so a missing value shows as "" rather than junk.
        if (FAILED(link->GetPath(path, 32768, nullptr, SLGP_RAWPATH))) path[0] = 0;
        if (FAILED(link->GetWorkingDirectory(dir, 32768))) dir[0] = 0;
        if (FAILED(link->GetIconLocation(icon, 32768, &index))) icon[0] = 0;
        if (FAILED(link->GetDescription(desc, 32768))) desc[0] = 0;
        if (FAILED(link->GetArguments(args, 32768))) args[0] = 0;
        // Wine's GetPath answers from the link's ANSI copy of the target, so
        // characters outside the code page come back as '?'; the item list
        // keeps the UTF-16 names, so the exact target is read from there.
        PIDLIST_ABSOLUTE ids = nullptr;
        if (FAILED(link->GetIDList(&ids)) || !ids || !api.pathFromIds(ids, idPath, 32768, GPFIDL_DEFAULT))
            idPath[0] = 0;
        api.taskFree(ids);
        std::string j = "{\"path\": " + jsonText(path) + ", \"idListPath\": " + jsonText(idPath) +
                        ", \"workingDirectory\": " + jsonText(dir) + ", \"iconLocation\": " + jsonText(icon) +
                        ", \"iconIndex\": " + std::to_string(index) + ", \"description\": " + jsonText(desc) +
                        ", \"arguments\": " + jsonText(args) + "}\n";
        rc = writeFile(outPath, j) ? 0 : 4;
    }
    if (file) file->Release();
    if (link) link->Release();
    api.uninit();
    return rc;
}
