// Stands in for powershell.exe. It accepts only the two command lines the
// product sends (make a shortcut, remove the install), reads the -Command
// script the way PowerShell reads single-quoted literals, records what it
// got, then does what the script says.
//   VARNO_POWERSHELL_EXIT=N   record, then exit N at once without acting
//   VARNO_POWERSHELL_SLEEP=MS a slow PowerShell: wait MS before running the script
#include "record.h"

#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <string>
#include <vector>

namespace {

using std::string;
using std::vector;
using std::wstring;

const wchar_t kShortcut[] =
    L"$ws=New-Object -ComObject WScript.Shell; $s=$ws.CreateShortcut('%s'); $s.TargetPath='%s'; "
    L"$s.WorkingDirectory='%s'; $s.IconLocation='%s,0'; $s.Description='Varno Tavik Varere'; $s.Save()";
const wchar_t kRemoval[] =
    L"Start-Sleep -Milliseconds 900; Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction "
    L"SilentlyContinue; Remove-Item -LiteralPath '%s' -Recurse -Force -ErrorAction SilentlyContinue";
const ULONGLONG kScriptPauseMs = 900;  // the removal script's Start-Sleep

string q(const wstring& s) { return jsonText(s); }
string num(long long n) { return std::to_string(n); }

wstring hex(unsigned u) {
    wchar_t b[16];
    swprintf(b, 16, L"U+%04X", u);
    return b;
}

// The five characters PowerShell treats as a single quote.
bool isQuote(wchar_t c) {
    return c == 0x0027 || c == 0x2018 || c == 0x2019 || c == 0x201A || c == 0x201B;
}

// Matches `script` against `tmpl` character for character. A template
// '...' is a single-quoted literal: the script must open and close it with
// U+0027 as the template does; inside, any of the five quote characters
// ends it unless the next character is one of them too, and then the pair
// stands for the SECOND of the two, as PowerShell's tokenizer keeps it. The
// literal's content must fit the template's content, where %s captures.
bool match(const wstring& script, const wchar_t* tmpl, vector<wstring>& caps, wstring& why) {
    size_t si = 0, n = script.size();
    for (const wchar_t* t = tmpl; *t;) {
        if (si >= n) {
            why = L"script ends at offset " + std::to_wstring(si) + L", template goes on";
            return false;
        }
        if (*t != L'\'') {
            if (script[si] != *t) {
                why = L"offset " + std::to_wstring(si) + L": template has " + hex(*t) + L", script has " +
                      hex(script[si]);
                return false;
            }
            si++, t++;
            continue;
        }
        if (script[si] != L'\'') {
            why = L"offset " + std::to_wstring(si) + L": literal must open with U+0027, script has " + hex(script[si]);
            return false;
        }
        const wchar_t* tend = wcschr(t + 1, L'\'');
        wstring pattern(t + 1, tend);
        t = tend + 1;
        size_t open = si++;
        wstring content;
        for (;;) {
            if (si >= n) {
                why = L"literal opened at offset " + std::to_wstring(open) + L" never ends";
                return false;
            }
            wchar_t c = script[si];
            if (isQuote(c)) {
                if (si + 1 < n && isQuote(script[si + 1])) {
                    content += script[si + 1];
                    si += 2;
                    continue;
                }
                break;
            }
            content += c;
            si++;
        }
        if (script[si] != L'\'') {
            why = L"literal opened at offset " + std::to_wstring(open) + L" is closed by " + hex(script[si]) +
                  L", the template closes it with U+0027";
            return false;
        }
        si++;
        size_t hole = pattern.find(L"%s");
        if (hole == wstring::npos) {
            if (content != pattern) {
                why = L"literal at offset " + std::to_wstring(open) + L" must read exactly '" + pattern + L"'";
                return false;
            }
            continue;
        }
        wstring pre = pattern.substr(0, hole), post = pattern.substr(hole + 2);
        if (content.size() < pre.size() + post.size() || content.compare(0, pre.size(), pre) != 0 ||
            content.compare(content.size() - post.size(), post.size(), post) != 0) {
            why = L"literal at offset " + std::to_wstring(open) + L" does not fit '" + pattern + L"'";
            return false;
        }
        caps.push_back(content.substr(pre.size(), content.size() - pre.size() - post.size()));
    }
    if (si != n) {
        why = L"script goes on past the template at offset " + std::to_wstring(si);
        return false;
    }
    return true;
}

struct Parsed {
    string kind = "rejected";
    bool hasScript = false;
    wstring script, why;
    vector<wstring> caps;  // shortcut: lnk, target, workdir, icon; removal: two paths
};

Parsed parse(int argc, wchar_t** argv) {
    Parsed p;
    static const wchar_t* shortcutArgs[] = {L"-NoProfile", L"-NonInteractive", L"-ExecutionPolicy", L"Bypass",
                                            L"-Command"};
    static const wchar_t* removalArgs[] = {L"-NoProfile", L"-NonInteractive", L"-WindowStyle", L"Hidden",
                                           L"-Command"};
    for (int i = 1; i + 1 < argc; i++)
        if (wcscmp(argv[i], L"-Command") == 0) {
            p.hasScript = true;
            p.script = argv[i + 1];
            break;
        }
    if (argc != 7) {
        p.why = L"expected 6 arguments, got " + std::to_wstring(argc - 1);
        return p;
    }
    auto same = [&](const wchar_t** want) {
        for (int i = 0; i < 5; i++)
            if (wcscmp(argv[i + 1], want[i]) != 0) return false;
        return true;
    };
    const wchar_t* tmpl;
    if (same(shortcutArgs)) {
        p.kind = "shortcut";
        tmpl = kShortcut;
    } else if (same(removalArgs)) {
        p.kind = "removal";
        tmpl = kRemoval;
    } else {
        p.why = L"argument list is neither the shortcut nor the removal one";
        return p;
    }
    if (!match(p.script, tmpl, p.caps, p.why)) {
        p.why = wstring(p.kind == "shortcut" ? L"shortcut" : L"removal") + L" script: " + p.why;
        p.kind = "rejected";
        p.caps.clear();
    }
    return p;
}

bool endsWithNoCase(const wstring& s, const wchar_t* suffix) {
    size_t k = wcslen(suffix);
    return s.size() >= k && _wcsicmp(s.c_str() + s.size() - k, suffix) == 0;
}

// What CreateShortcut + Save does; returns "" on success, else what failed.
string saveShortcut(const wstring& lnk, const wstring& target, const wstring& dir, const wstring& icon,
                    const wstring& desc) {
    // WScript.Shell refuses other names; a .url would be an Internet
    // shortcut, which the product never makes.
    if (!endsWithNoCase(lnk, L".lnk")) return "CreateShortcut: the double saves only .lnk names";
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) return "CoInitializeEx " + num(hr);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    string err;
    char buf[64];
    auto fail = [&](const char* step, HRESULT h) {
        snprintf(buf, sizeof buf, "%s: 0x%08lx", step, static_cast<unsigned long>(h));
        err = buf;
    };
    if (FAILED(hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                     reinterpret_cast<void**>(&link))))
        fail("CoCreateInstance", hr);
    else if (FAILED(hr = link->SetPath(target.c_str())))
        fail("SetPath", hr);
    else if (FAILED(hr = link->SetWorkingDirectory(dir.c_str())))
        fail("SetWorkingDirectory", hr);
    else if (FAILED(hr = link->SetIconLocation(icon.c_str(), 0)))
        fail("SetIconLocation", hr);
    else if (FAILED(hr = link->SetDescription(desc.c_str())))
        fail("SetDescription", hr);
    else if (FAILED(hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        fail("QueryInterface(IPersistFile)", hr);
    else if (FAILED(hr = file->Save(lnk.c_str(), TRUE)))
        fail("Save", hr);
    // A test must never be told a shortcut was saved when no file exists.
    else if (GetFileAttributesW(lnk.c_str()) == INVALID_FILE_ATTRIBUTES)
        err = "Save: returned success but no file exists";
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return err;
}

// ---- removal ----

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
    HANDLE h = CreateFileW(api(p).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return wstring();
    static wchar_t buf[32768];
    DWORD n = GetFinalPathNameByHandleW(h, buf, 32768, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    return n && n < 32768 ? wstring(buf, n) : wstring();
}

wstring join(const wstring& dir, const wstring& leaf) {
    return !dir.empty() && dir.back() == L'\\' ? dir + leaf : dir + L"\\" + leaf;
}

// Remove-Item -Recurse -Force -ErrorAction SilentlyContinue on one item:
// whatever cannot go is skipped and the rest still goes; a folder holding a
// skipped item stays. `parent` is the parent folder's final path.
bool removeItem(const wstring& p, const wstring& leaf, DWORD attrs, const wstring& parent, vector<Skip>& skipped) {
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
        for (auto& k : kids) removeItem(p + L"\\" + k.first, k.first, k.second, self, skipped);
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

// One Remove-Item; returns the JSON of what happened to it.
string removePath(const wstring& path) {
    string j = "{\"path\": " + q(path);
    if (path.empty()) return j + ", \"outcome\": \"empty\"}";  // never resolve "" to the current folder
    static wchar_t full[32768];
    DWORD n = GetFullPathNameW(path.c_str(), 32768, full, nullptr);
    if (!n || n >= 32768) return j + ", \"outcome\": \"unresolvable\"}";
    wstring f(full, n);
    while (f.size() > 3 && f.back() == L'\\' && !isRoot(f)) f.pop_back();
    j += ", \"full\": " + q(f);
    // Unlike PowerShell, refuse a drive root: under Wine Z:\ is the host's /.
    if (isRoot(f)) return j + ", \"outcome\": \"refused\"}";
    DWORD attrs = GetFileAttributesW(api(f).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND) return j + ", \"outcome\": \"absent\"}";
        return j + ", \"outcome\": \"inaccessible\", \"error\": " + num(e) + "}";
    }
    // Long names, as FindFirstFileW gives them below, for the link check.
    n = GetLongPathNameW(api(f).c_str(), full, 32768);
    if (n && n < 32768) f = unapi(full);
    size_t cut = f.find_last_of(L'\\');
    vector<Skip> skipped;
    bool gone = removeItem(f, f.substr(cut + 1), attrs, finalPath(f.substr(0, cut < 3 ? 3 : cut)), skipped);
    j += ", \"outcome\": " + string(gone ? "\"removed\"" : "\"partial\"") + ", \"skipped\": [";
    for (size_t i = 0; i < skipped.size(); i++)
        j += (i ? ", " : "") + ("{\"path\": " + q(skipped[i].path) + ", \"error\": " + num(skipped[i].error) +
                                (skipped[i].why ? ", \"why\": \"" + string(skipped[i].why) + "\"" : string()) + "}");
    return j + "]}";
}

bool envNumber(const wchar_t* name, long long& out) {
    wstring v = record::env(name);
    if (v.empty()) return false;
    wchar_t* end = nullptr;
    out = wcstoll(v.c_str(), &end, 10);
    return end && *end == 0;
}

}  // namespace

int wmain() {
    const ULONGLONG started = GetTickCount64();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 1;

    Parsed p = parse(argc, argv);
    string base = "\"startedT\": " + num(static_cast<long long>(started)) +
                  ", \"script\": " + (p.hasScript ? q(p.script) : string("null")) + ", \"kind\": \"" + p.kind + "\"";
    if (p.kind == "rejected") base += ", \"reason\": " + q(p.why);
    wstring icon;
    if (p.kind == "shortcut") {
        // The fourth literal is "<icon>,0": the whole is IconLocation, the
        // part before ",0" goes to SetIconLocation with index 0.
        icon = p.caps[3];
        base += ", \"shortcutPath\": " + q(p.caps[0]) + ", \"targetPath\": " + q(p.caps[1]) +
                ", \"workingDirectory\": " + q(p.caps[2]) + ", \"iconLocation\": " + q(icon + L",0") +
                ", \"iconPath\": " + q(icon) + ", \"iconIndex\": 0, \"description\": \"Varno Tavik Varere\"";
    } else if (p.kind == "removal") {
        base += ", \"removed\": [" + q(p.caps[0]) + ", " + q(p.caps[1]) + "]";
    }

    long long forced = 0, sleepMs = 0;
    if (envNumber(L"VARNO_POWERSHELL_EXIT", forced)) {
        record::write(L"powershell", record::common(base + ", \"forcedExit\": " + num(forced) +
                                                    ", \"phase\": \"done\", \"exitCode\": " + num(forced)));
        return static_cast<int>(forced);
    }
    if (!envNumber(L"VARNO_POWERSHELL_SLEEP", sleepMs) || sleepMs < 0) sleepMs = 0;
    base += ", \"sleepMs\": " + num(sleepMs);

    if (p.kind == "rejected") {
        record::write(L"powershell", record::common(base + ", \"phase\": \"done\", \"exitCode\": 1"));
        return 1;
    }
    record::write(L"powershell", record::common(base + ", \"phase\": \"started\""));
    if (sleepMs) Sleep(static_cast<DWORD>(sleepMs));

    if (p.kind == "shortcut") {
        string err = saveShortcut(p.caps[0], p.caps[1], p.caps[2], icon, L"Varno Tavik Varere");
        int rc = err.empty() ? 0 : 1;
        record::write(L"powershell",
                      record::common(base + ", \"phase\": \"done\", \"saved\": " + (rc ? "false" : "true") +
                                     (rc ? ", \"error\": " + q(wstring(err.begin(), err.end())) : string()) +
                                     ", \"exitCode\": " + num(rc)));
        return rc;
    }

    // Start-Sleep 900, counted from this process's start (after any slow start).
    const ULONGLONG due = started + static_cast<ULONGLONG>(sleepMs) + kScriptPauseMs;
    for (ULONGLONG now; (now = GetTickCount64()) < due;) Sleep(static_cast<DWORD>(due - now));
    const ULONGLONG removalT = GetTickCount64();
    base += ", \"removalT\": " + num(static_cast<long long>(removalT));
    record::write(L"powershell", record::common(base + ", \"phase\": \"removing\""));
    string results = removePath(p.caps[0]);
    results += ", " + removePath(p.caps[1]);
    record::write(L"powershell",
                  record::common(base + ", \"results\": [" + results + "], \"phase\": \"done\", \"exitCode\": 0"));
    return 0;
}
