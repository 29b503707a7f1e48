// What the check reads and does on the machine: files and folders (every
// path in its long form, since some stages go past MAX_PATH), the shell's
// link object, the registry, the version, and runs of the programs through
// the test driver's pieces.
#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "check.h"
#include "expected.h"
#include "file.h"
#include "result.h"
#include "run.h"

wstring widen(const char* utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    // With length -1 the count includes the terminating NUL, so "ab" gives n = 3 and a string of 2
    // units; a failed call returns 0 and leaves the string empty.
    wstring out(n > 0 ? static_cast<size_t>(n - 1) : 0, L'\0');
    // Empty input (n = 1) skips the second call; otherwise the NUL it writes lands in the string's
    // own terminator slot.
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
    return out;
}

std::string narrow(const wstring& text) {
    // The length is given explicitly, so no NUL is counted and n is exactly the UTF-8 byte count;
    // empty input or failure gives 0 and an empty string.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// Only a drive-absolute path such as "C:\a" gets the "\\?\" prefix, giving "\\?\C:\a"; relative,
// UNC and already prefixed paths pass unchanged. With the prefix Windows does no normalizing, so
// callers must use backslashes and no "." or ".." parts.
wstring longForm(const wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + path;
    return path;
}

bool isDir(const wstring& path) {
    DWORD a = GetFileAttributesW(longForm(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const wstring& path) { return GetFileAttributesW(longForm(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool makeDirs(const wstring& path) {
    // Parents are made first by recursion; cut > 2 stops before the drive, so for "C:\a\b" the
    // parent "C:\a" is made (its cut is 2) and "C:" is never attempted.
    if (isDir(path)) return true;
    size_t cut = path.find_last_of(L'\\');
    if (cut != wstring::npos && cut > 2 && !makeDirs(path.substr(0, cut))) return false;
    // ERROR_ALREADY_EXISTS counts as success, so a folder made between the isDir test and this
    // call does not fail the run.
    return CreateDirectoryW(longForm(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool removeTree(const wstring& path) {
    wstring lp = longForm(path);
    DWORD a = GetFileAttributesW(lp.c_str());
    // A path that is already gone counts as removed.
    if (a == INVALID_FILE_ATTRIBUTES) return true;
    // The read-only flag is cleared first because DeleteFileW and RemoveDirectoryW both refuse
    // read-only entries.
    if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(lp.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(lp.c_str()) != 0;
    // A junction or a folder link goes as itself: what it names is not the sandbox's.
    if (!(a & FILE_ATTRIBUTE_REPARSE_POINT))
        for (const wstring& name : listDir(path)) removeTree(path + L"\\" + name);
    // Results of the child removals are ignored; if any child stayed, this call fails and so the
    // whole tree reports false.
    return RemoveDirectoryW(lp.c_str()) != 0;
}

bool readBytes(const wstring& path, std::string* bytes) { return readFile(longForm(path), bytes); }

bool writeBytes(const wstring& path, const std::string& bytes) { return writeFile(longForm(path), bytes); }

bool copyFile(const wstring& from, const wstring& to) {
    return CopyFileW(longForm(from).c_str(), longForm(to).c_str(), FALSE) != 0;
}

std::vector<wstring> listDir(const wstring& dir) {
    std::vector<wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(longForm(dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        wstring n = fd.cFileName;
        if (n != L"." && n != L"..") names.push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    // Sorting by code unit makes the order case-sensitive and independent of the file system's
    // enumeration order; a missing folder gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

void snapshotInto(const wstring& root, const wstring& rel, std::vector<wstring>& out) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(longForm(root + rel + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<wstring> dirs;
    do {
        wstring n = fd.cFileName;
        if (n == L"." || n == L"..") continue;
        bool dir = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        unsigned long long size = (static_cast<unsigned long long>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        unsigned long long written = (static_cast<unsigned long long>(fd.ftLastWriteTime.dwHighDateTime) << 32) |
                                     fd.ftLastWriteTime.dwLowDateTime;
        out.push_back(rel + L"\\" + n + (dir ? L"\\" : L" " + std::to_wstring(size) + L" " + std::to_wstring(written)));
        // A folder that is a reparse point is listed but not entered, so a junction out of the
        // tree is never walked.
        if (dir && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) dirs.push_back(rel + L"\\" + n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    // Subfolders are walked only after the handle is closed, so at most one find handle is open at
    // a time however deep the tree is.
    for (const wstring& d : dirs) snapshotInto(root, d, out);
}

}  // namespace

std::vector<wstring> snapshot(const wstring& root) {
    std::vector<wstring> out;
    snapshotInto(root, L"", out);
    // Sorting makes two snapshots of the same tree compare line by line whatever order they were
    // walked in; a missing root gives an empty list.
    std::sort(out.begin(), out.end());
    return out;
}

namespace {

bool message(DWORD code, DWORD lang, wstring& text) {
    wchar_t* buf = nullptr;
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, lang, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates buf with LocalAlloc, which is why
    // it goes back with LocalFree.
    if (!n || !buf) return false;
    text.assign(buf, n);
    LocalFree(buf);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.pop_back();
    return true;
}

}  // namespace

wstring describe(DWORD code) {
    wstring text;
    // US English (0x409) is tried first so reports read the same on any machine; language 0 lets
    // the system choose; failing both gives e.g. "winapi error #5".
    if (message(code, 0x409, text) || message(code, 0, text)) return text;
    return L"winapi error #" + std::to_wstring(code);
}

wstring envVar(const wchar_t* name) {
    // 32768 units is the largest value an environment variable can have, terminator included.
    std::vector<wchar_t> buf(32768);
    DWORD n = GetEnvironmentVariableW(name, buf.data(), static_cast<DWORD>(buf.size()));
    // On success n excludes the NUL; a missing variable returns 0 and one too large returns a size
    // at least the buffer's, and both give an empty string, as does a variable set to empty.
    return n && n < buf.size() ? wstring(buf.data(), n) : wstring();
}

// --- links --------------------------------------------------------------------

Link readLink(const wstring& path) {
    Link l;
    // Each call pairs this with CoUninitialize at the end; S_FALSE, returned when the thread is
    // already initialized, counts as success and still needs that call.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        l.why = L"CoInitializeEx failed";
        return l;
    }
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    std::vector<wchar_t> buf(32768);
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    // Each step runs only if the one before succeeded, so file stays null unless the query was
    // reached, and the releases below check for null.
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) hr = file->Load(path.c_str(), STGM_READ);
    if (FAILED(hr)) {
        wchar_t why[64];
        swprintf(why, 64, L"the link object cannot load it (0x%08lx)", static_cast<unsigned long>(hr));
        l.why = why;
    } else {
        l.read = true;
        // Every getter writes into the same buf, so text must read it right after each call; a
        // failed call gives an empty field.
        auto text = [&](HRESULT got) { return SUCCEEDED(got) ? wstring(buf.data()) : wstring(); };
        int n = static_cast<int>(buf.size());
        // The target as the item list holds it: GetPath gives at most MAX_PATH
        // units, and a long target is one of the lives.
        PIDLIST_ABSOLUTE ids = nullptr;
        wchar_t* name = nullptr;
        if (SUCCEEDED(link->GetIDList(&ids)) && ids && SUCCEEDED(SHGetNameFromIDList(ids, SIGDN_FILESYSPATH, &name)))
            l.target = name;
        // Both pointers are freed unconditionally: CoTaskMemFree ignores null, and each is null
        // unless the matching call set it.
        CoTaskMemFree(name);
        CoTaskMemFree(ids);
        // SLGP_RAWPATH gives the path as stored, without expanding environment variables.
        if (l.target.empty()) l.target = text(link->GetPath(buf.data(), n, nullptr, SLGP_RAWPATH));
        l.folder = text(link->GetWorkingDirectory(buf.data(), n));
        l.icon = text(link->GetIconLocation(buf.data(), n, &l.iconIndex));
        l.description = text(link->GetDescription(buf.data(), n));
        l.arguments = text(link->GetArguments(buf.data(), n));
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return l;
}

// --- the registry ---------------------------------------------------------------

namespace {

const wstring& subkey() {
    // Built once, on first use, and shared by every registry call below.
    static const wstring k = widen(expected::uninstallSubkey);
    return k;
}

wstring valueText(DWORD type, const std::string& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // String data is UTF-16 bytes, so half the byte count is the unit count, an odd last byte
        // is dropped, and one trailing NUL is removed.
        wstring s(reinterpret_cast<const wchar_t*>(data.data()), data.size() / 2);
        if (!s.empty() && s.back() == 0) s.pop_back();
        return wstring(type == REG_SZ ? L"REG_SZ " : L"REG_EXPAND_SZ ") + s;
    }
    // A REG_DWORD whose data is not exactly 4 bytes falls through to the hex form.
    if (type == REG_DWORD && data.size() == 4) {
        DWORD v;
        memcpy(&v, data.data(), 4);
        return L"REG_DWORD " + std::to_wstring(v);
    }
    wstring hex;
    for (unsigned char c : data) {
        wchar_t b[4];
        swprintf(b, 4, L"%02x", c);
        hex += b;
    }
    // Any other type is shown as its number and its bytes in hex, so REG_BINARY (3) holding 01 ff
    // reads "type 3 01ff".
    return L"type " + std::to_wstring(type) + L" " + hex;
}

}  // namespace

std::vector<RawValue> saveEntry() {
    std::vector<RawValue> out;
    HKEY key;
    // Only the key's own values are saved, never its subkeys; a missing key gives an empty list.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return out;
    DWORD maxName = 0, maxData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr,
                     nullptr);
    for (DWORD i = 0;; i++) {
        // maxName counts characters without the NUL and maxData counts bytes, so +2 leaves room;
        // buffers are rebuilt each pass because RegEnumValueW shrinks nameLen and size to what it
        // wrote.
        std::vector<wchar_t> name(maxName + 2);
        std::string data(maxData + 2, '\0');
        DWORD nameLen = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        // The loop ends at the first index that does not succeed; ERROR_NO_MORE_ITEMS ends a
        // complete list.
        if (RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) !=
            ERROR_SUCCESS)
            break;
        data.resize(size);
        out.push_back({wstring(name.data(), nameLen), type, data});
    }
    RegCloseKey(key);
    return out;
}

Entry readEntry() {
    Entry e;
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return e;
    // exists is set only when the key opens; the values are then read again through saveEntry
    // under a second open.
    e.exists = true;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &e.subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    for (const RawValue& v : saveEntry()) e.values.push_back({v.name, valueText(v.type, v.data)});
    return e;
}

// Creates the key if needed and writes every value even after one fails, returning false if any
// did; values already present and not in the list stay, so a key first removed by deleteEntry
// comes back with exactly the saved values.
bool restoreEntry(const std::vector<RawValue>& values) {
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const RawValue& v : values)
        ok &= RegSetValueExW(key, v.name.c_str(), 0, v.type, reinterpret_cast<const BYTE*>(v.data.data()),
                             static_cast<DWORD>(v.data.size())) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool deleteEntry() {
    LSTATUS s = RegDeleteTreeW(HKEY_CURRENT_USER, subkey().c_str());
    // RegDeleteTreeW removes subkeys too; a key that is already missing counts as deleted.
    return s == ERROR_SUCCESS || s == ERROR_FILE_NOT_FOUND;
}

// --- the version ----------------------------------------------------------------

namespace {

wstring hklmText(const wchar_t* name) {
    wchar_t buf[512];
    DWORD size = sizeof buf, type = 0;
    // The type flags refuse any other type; a missing value, or one over 512 units, gives
    // "(none)".
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", name,
                     RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, buf, &size) != ERROR_SUCCESS)
        return L"(none)";
    // A REG_DWORD value such as UBR is shown in decimal; a REG_SZ comes back NUL-terminated from
    // RegGetValueW.
    if (type == REG_DWORD) {
        DWORD v;
        memcpy(&v, buf, sizeof v);
        return std::to_wstring(v);
    }
    return buf;
}

template <typename F>
F ntdll(const char* name) {
    // Through void (*)(): the one function pointer type GCC lets any other become.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

}  // namespace

wstring versionSeen() {
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    // GetVersionExW reports what this process is shown, which its manifest can change;
    // windowsFacts puts it beside RtlGetVersion's answer. Major 10, minor 0, build 19045 gives
    // "10.0.19045".
    if (!GetVersionExW(&v)) return L"(none)";
    return std::to_wstring(v.dwMajorVersion) + L"." + std::to_wstring(v.dwMinorVersion) + L"." +
           std::to_wstring(v.dwBuildNumber);
}

std::vector<wstring> windowsFacts() {
    std::vector<wstring> out;
    // RtlGetVersion answers what the system is, whatever the process's manifest or shims say.
    using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW v = {};
    v.dwOSVersionInfoSize = sizeof v;
    // RtlGetVersion returns 0 on success; without the export, or on failure, the version line is
    // left out.
    if (auto get = ntdll<RtlGetVersion>("RtlGetVersion"); get && get(&v) == 0)
        out.push_back(L"version: " + std::to_wstring(v.dwMajorVersion) + L"." + std::to_wstring(v.dwMinorVersion) +
                      L", build " + std::to_wstring(v.dwBuildNumber));
    out.push_back(L"product: " + hklmText(L"ProductName") + L", " + hklmText(L"DisplayVersion") + L", build " +
                  hklmText(L"CurrentBuild") + L"." + hklmText(L"UBR"));
    out.push_back(L"GetVersionExW in the check: " + versionSeen());
    using WineVersion = const char*(CDECL*)();
    // wine_get_version is exported only by Wine's ntdll, so this line appears only there.
    if (auto wine = ntdll<WineVersion>("wine_get_version")) out.push_back(L"wine: " + widen(wine()));
    return out;
}

// --- runs -----------------------------------------------------------------------

std::vector<SeenProcess> Seen::named(const wstring& name) const {
    std::vector<SeenProcess> out;
    for (const SeenProcess& p : processes) {
        // The file name is taken after the last backslash or slash, or the whole image if there is
        // none, and compared ordinally ignoring case, so "C:\x\App.EXE" matches "app.exe".
        size_t cut = p.image.find_last_of(L"\\/");
        wstring file = cut == wstring::npos ? p.image : p.image.substr(cut + 1);
        if (CompareStringOrdinal(file.data(), static_cast<int>(file.size()), name.data(), static_cast<int>(name.size()),
                                 TRUE) == CSTR_EQUAL)
            out.push_back(p);
    }
    return out;
}

Seen run(const Run& r) {
    Options opt;
    opt.argv = r.argv;
    opt.env = r.env;
    opt.cwd = r.cwd;
    opt.answers = r.answers;
    opt.shots = r.reportAs;
    // The driver's result goes to reportAs with ".json" added, next to whatever it writes under
    // reportAs itself.
    opt.out = r.reportAs + L".json";
    opt.timeoutMs = r.timeoutMs;
    Seen seen;
    int status = runProgram(
        opt,
        [&](const RunFacts& facts, const Job* job, const Boxes* boxes) {
            // The run as the driver writes it, for the report.
            writeResult(opt.out, facts, job, boxes);
            seen.timedOut = facts.timedOut;
            if (!job) {
                // With no job the start error is parsed from the driver's text as decimal; text
                // that is not a number gives 0.
                seen.startError = static_cast<DWORD>(strtoul(facts.startError.c_str(), nullptr, 10));
                return 3;
            }
            seen.started = true;
            seen.haveCode = job->mainCode(seen.exitCode);
            // The count of the job's processes still running when the driver reports.
            seen.leftRunning = job->running().size();
            for (const Process& p : job->processes())
                seen.processes.push_back({p.pid, p.image, p.ticks / 10000, p.main});
            for (const Box& b : boxes->all()) {
                // The icon name is narrow UTF-8 and is widened here; the buttons are filled from
                // the first part of each of the box's pairs.
                SeenBox s{b.caption, b.text, widen(b.icon.c_str()), {}, b.shownT, b.answeredT};
                for (const auto& button : b.buttons) s.buttons.push_back(button.first);
                seen.boxes.push_back(s);
            }
            return 0;
        },
        r.stop);
    // A status of 2 from runProgram overrides any parsed start error with ERROR_INVALID_PARAMETER.
    if (status == 2) seen.startError = ERROR_INVALID_PARAMETER;
    return seen;
}
