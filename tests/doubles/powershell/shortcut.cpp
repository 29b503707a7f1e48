#include "shortcut.h"

#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>
#include <stdio.h>
#include <wchar.h>

void splitIconLocation(const std::wstring& location, std::wstring& file, int& index) {
    file = location;
    index = 0;
    size_t comma = location.rfind(L',');
    if (comma == std::wstring::npos) return;
    size_t digits = comma + 1 + (comma + 1 < location.size() && location[comma + 1] == L'-');
    if (digits == location.size() || location.size() - digits > 9) return;
    for (size_t i = digits; i < location.size(); i++)
        if (location[i] < L'0' || location[i] > L'9') return;
    file = location.substr(0, comma);
    index = static_cast<int>(wcstol(location.c_str() + comma + 1, nullptr, 10));
}

std::string saveShortcut(const Shortcut& s) {
    // WScript.Shell refuses other names; a .url would be an Internet
    // shortcut, which the product never makes.
    if (s.path.size() < 4 || _wcsicmp(s.path.c_str() + s.path.size() - 4, L".lnk") != 0)
        return "CreateShortcut: the double saves only .lnk names";
    std::wstring iconFile;
    int iconIndex = 0;
    splitIconLocation(s.iconLocation, iconFile, iconIndex);
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    char buf[64];
    if (FAILED(hr)) {
        snprintf(buf, sizeof buf, "CoInitializeEx: 0x%08lx", static_cast<unsigned long>(hr));
        return buf;
    }
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    std::string err;
    auto fail = [&](const char* step, HRESULT h) {
        snprintf(buf, sizeof buf, "%s: 0x%08lx", step, static_cast<unsigned long>(h));
        err = buf;
    };
    if (FAILED(hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link))))
        fail("CoCreateInstance", hr);
    else if (FAILED(hr = link->SetPath(s.targetPath.c_str())))
        fail("SetPath", hr);
    else if (FAILED(hr = link->SetWorkingDirectory(s.workingDirectory.c_str())))
        fail("SetWorkingDirectory", hr);
    else if (FAILED(hr = link->SetIconLocation(iconFile.c_str(), iconIndex)))
        fail("SetIconLocation", hr);
    else if (FAILED(hr = link->SetDescription(s.description.c_str())))
        fail("SetDescription", hr);
    else if (FAILED(hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        fail("QueryInterface(IPersistFile)", hr);
    else if (FAILED(hr = file->Save(s.path.c_str(), TRUE)))
        fail("Save", hr);
    // A test must never be told a shortcut was saved when no file exists.
    else if (GetFileAttributesW(s.path.c_str()) == INVALID_FILE_ATTRIBUTES)
        err = "Save: returned success but no file exists";
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return err;
}
