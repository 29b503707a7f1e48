#include "remove.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "handle.h"
#include "json.h"

namespace {

using std::string;
using std::vector;
using std::wstring;

// \\?\ form for paths near or over MAX_PATH; the path must be absolute and
// normalised (GetFullPathNameW has done that).
wstring api(const wstring& p) {
    if (p.size() < 240 || p.compare(0, 4, L"\\\\?\\") == 0) return p;
    if (p.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + p.substr(2);
    return L"\\\\?\\" + p;
}

wstring unapi(const wchar_t* s) {
    if (wcsncmp(s, L"\\\\?\\UNC\\", 8) == 0) return L"\\\\" + wstring(s + 8);
    if (wcsncmp(s, L"\\\\?\\", 4) == 0) return s + 4;
    return s;
}

const DWORD kSettable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                        FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_TEMPORARY;

void setAttrs(const wstring& a, DWORD attrs) {
    DWORD v = attrs & kSettable;
    SetFileAttributesW(a.c_str(), v ? v : FILE_ATTRIBUTE_NORMAL);
}

struct Skip {
    wstring path;
    DWORD error;
    const char* why;
};

// Where an open of `p` really lands, "" when it cannot be opened.
wstring finalPath(const wstring& p) {
    FileHandle h(CreateFileW(api(p).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid()) return wstring();
    static wchar_t buf[32768];
    DWORD n = GetFinalPathNameByHandleW(h.get(), buf, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return n && n < 32768 ? wstring(buf, n) : wstring();
}

wstring join(const wstring& dir, const wstring& leaf) {
    return !dir.empty() && dir.back() == L'\\' ? dir + leaf : dir + L"\\" + leaf;
}

// One item and, for a folder, everything in it. `parent` is the parent
// folder's final path.
bool removeTree(const wstring& p, const wstring& leaf, DWORD attrs, const wstring& parent, vector<Skip>& skipped) {
    wstring a = api(p);
    wstring self = finalPath(p);
    // Opened with FILE_FLAG_OPEN_REPARSE_POINT, a Windows link names itself;
    // Wine 8 ignores the flag for host symlinks and lands on the target, and
    // any delete through such a name deletes the target, not the link. So a
    // name that lands elsewhere is a link that no call can remove safely.
    if (!self.empty() && !parent.empty() &&
        CompareStringOrdinal(self.c_str(), -1, join(parent, leaf).c_str(), -1, TRUE) != CSTR_EQUAL) {
        skipped.push_back({p, 0, "link whose removal would delete its target"});
        return false;
    }
    bool readOnly = attrs & FILE_ATTRIBUTE_READONLY;
    // -Force: clear read-only first.
    if (readOnly) setAttrs(a, attrs & ~FILE_ATTRIBUTE_READONLY);
    bool ok;
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && !(attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // List first, delete after: deleting while enumerating can skip entries.
        vector<std::pair<wstring, DWORD>> kids;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileExW((a + L"\\*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0)
                    kids.emplace_back(fd.cFileName, fd.dwFileAttributes);
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        for (auto& k : kids) removeTree(p + L"\\" + k.first, k.first, k.second, self, skipped);
        ok = RemoveDirectoryW(a.c_str());
    } else if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
        ok = RemoveDirectoryW(a.c_str());  // a junction or folder link: removes the link itself
    } else {
        ok = DeleteFileW(a.c_str());
    }
    if (!ok) {
        DWORD e = GetLastError();
        if (readOnly) setAttrs(a, attrs);  // as PowerShell puts the attribute back
        skipped.push_back({p, e, nullptr});
    }
    return ok;
}

bool isRoot(const wstring& full) {
    if (full.size() == 3 && full[1] == L':') return true;
    if (full.compare(0, 2, L"\\\\") == 0) {  // \\server\share[\]
        size_t s = full.find(L'\\', 2);
        if (s == wstring::npos) return true;
        size_t t = full.find(L'\\', s + 1);
        return t == wstring::npos || t == full.size() - 1;
    }
    return false;
}

}  // namespace

string removeItem(const wstring& path) {
    string j = "{\"path\": " + jsonText(path);
    if (path.empty()) return j + ", \"outcome\": \"empty\"}";  // never resolve "" to the current folder
    static wchar_t full[32768];
    DWORD n = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
    if (!n || n >= 32768) return j + ", \"outcome\": \"unresolvable\"}";
    wstring f(full, n);
    while (f.size() > 3 && f.back() == L'\\' && !isRoot(f)) f.pop_back();
    j += ", \"full\": " + jsonText(f);
    if (isRoot(f)) return j + ", \"outcome\": \"refused\"}";
    DWORD attrs = GetFileAttributesW(api(f).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return j + ", \"outcome\": \"absent\"}";
        return j + ", \"outcome\": \"inaccessible\", \"error\": " + std::to_string(e) + "}";
    }
    // Long names, as FindFirstFileW gives them below, for the link check.
    n = GetLongPathNameW(api(f).c_str(), full, 32768);
    if (n && n < 32768) f = unapi(full);
    size_t cut = f.find_last_of(L'\\');
    vector<Skip> skipped;
    bool gone = removeTree(f, f.substr(cut + 1), attrs, finalPath(f.substr(0, cut < 3 ? 3 : cut)), skipped);
    j += ", \"outcome\": " + string(gone ? "\"removed\"" : "\"partial\"") + ", \"skipped\": [";
    for (size_t i = 0; i < skipped.size(); i++)
        j += (i ? ", " : "") +
             ("{\"path\": " + jsonText(skipped[i].path) + ", \"error\": " + std::to_string(skipped[i].error) +
              (skipped[i].why ? ", \"why\": \"" + string(skipped[i].why) + "\"" : string()) + "}");
    return j + "]}";
}
