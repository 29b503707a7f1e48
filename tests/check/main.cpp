// check.exe: proves a build on the Windows it runs on, as an ordinary user,
// in a sandbox of its own under %TEMP% (docs/windows-check.md).
//   check.exe [--setup FILE] [--payload DIR] [--powershell FILE] [--real-chrome]
//             [--compat LAYER]... [--report DIR] [--replace] [--only STAGE]...
// Exit status: 0 every check passed, 1 one failed, 2 the check could not run.
#include <stdio.h>

#include "check.h"
#include "expected.h"

namespace {

// The stages a run can be limited to; install, the life's installation alone, runs only when asked for.
const wchar_t* const kStages[] = {L"life", L"failures", L"long", L"edge", L"install"};
const wchar_t kSandboxPrefix[] = L"varno-check-";
const wchar_t kMarker[] = L"\\.varno-check";

struct CheckOptions {
    wstring setup, payload, powershell, report;
    bool realChrome = false, replace = false;
    std::vector<wstring> layers, only;
};

int cannot(const wstring& why) {
    fwprintf(stderr, L"check: cannot run: %ls\n", why.c_str());
    return 2;
}

int usage() {
    fwprintf(stderr,
             L"usage: check.exe [--setup FILE] [--payload DIR] [--powershell FILE] [--real-chrome]\n"
             L"                 [--compat LAYER]... [--report DIR] [--replace] [--only STAGE]...\n"
             L"STAGE: life, failures, long, edge (all of them by default), install\n");
    return 2;
}

bool parse(int argc, wchar_t** argv, CheckOptions& o) {
    for (int i = 1; i < argc; i++) {
        wstring a = argv[i];
        if (a == L"--real-chrome") {
            o.realChrome = true;
            continue;
        }
        if (a == L"--replace") {
            o.replace = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        wstring v = argv[++i];
        if (a == L"--setup")
            o.setup = v;
        else if (a == L"--payload")
            o.payload = v;
        else if (a == L"--powershell")
            o.powershell = v;
        else if (a == L"--report")
            o.report = v;
        else if (a == L"--compat" && !v.empty())
            o.layers.push_back(v);
        else if (a == L"--only" && std::find(std::begin(kStages), std::end(kStages), v) != std::end(kStages))
            o.only.push_back(v);
        else
            return false;
    }
    return true;
}

wstring fullPath(const wstring& path) {
    std::vector<wchar_t> buf(32768);
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
    return n && n < buf.size() ? wstring(buf.data(), n) : path;
}

wstring ownFolder() {
    std::vector<wchar_t> buf(32768);
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    wstring self(buf.data(), n);
    return self.substr(0, self.find_last_of(L'\\'));
}

// %TEMP% in its long form: TEMP often names it by 8.3 names (C:\Users\RUNNER~1\...), which
// the shell's link object and the process list give back in long form.
wstring tempFolder() {
    wchar_t buf[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    std::vector<wchar_t> full(32768);
    DWORD m = n ? GetLongPathNameW(buf, full.data(), static_cast<DWORD>(full.size())) : 0;
    wstring t = m && m < full.size() ? wstring(full.data(), m) : wstring(buf, n);
    while (!t.empty() && t.back() == L'\\') t.pop_back();
    return t;
}

// Where part first lies in text, its case aside; npos when nowhere.
size_t findNoCase(const wstring& text, const wstring& part) {
    for (size_t i = 0; i + part.size() <= text.size(); i++)
        if (CompareStringOrdinal(text.data() + i, static_cast<int>(part.size()), part.data(),
                                 static_cast<int>(part.size()), TRUE) == CSTR_EQUAL)
            return i;
    return wstring::npos;
}

// Whether the check whose sandbox is named varno-check-PID-TICKS still runs:
// a process of that id, and a check.exe.
bool stillRunning(const wstring& sandboxName) {
    DWORD pid = wcstoul(sandboxName.c_str() + wcslen(kSandboxPrefix), nullptr, 10);
    if (!pid || pid == GetCurrentProcessId()) return false;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return false;
    std::vector<wchar_t> image(32768);
    DWORD n = static_cast<DWORD>(image.size()), code = 0;
    bool alive = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE &&
                 QueryFullProcessImageNameW(h, 0, image.data(), &n) &&
                 findNoCase(wstring(image.data(), n), L"check.exe") != wstring::npos;
    CloseHandle(h);
    return alive;
}

bool isStaleSandbox(const wstring& temp, const wstring& name) {
    return name.compare(0, wcslen(kSandboxPrefix), kSandboxPrefix) == 0 && exists(temp + L"\\" + name + kMarker) &&
           !stillRunning(name);
}

// Who left the entry: nobody of the check's (the product is installed), a
// check still running, or one stopped half-way. A check's entry names its
// sandbox in DisplayIcon and UninstallString; the setup writes those fourth
// and fifth, so an entry without either, beside a sandbox a stopped check
// left, is that check's too.
enum class Owner { Installed, RunningCheck, StoppedCheck };
Owner ownerOf(const Entry& e, const wstring& temp) {
    wstring sandboxes = temp + L"\\" + kSandboxPrefix;
    bool namesAPlace = false;
    for (const auto& v : e.values) {
        if (v.first != L"UninstallString" && v.first != L"DisplayIcon") continue;
        namesAPlace = true;
        size_t at = findNoCase(v.second, sandboxes);
        if (at != wstring::npos)
            return stillRunning(v.second.substr(at + temp.size() + 1)) ? Owner::RunningCheck : Owner::StoppedCheck;
    }
    if (!namesAPlace)
        for (const wstring& name : listDir(temp))
            if (isStaleSandbox(temp, name)) return Owner::StoppedCheck;
    return Owner::Installed;
}

// Sandboxes of earlier runs that were stopped half-way: folders of the
// check's name under %TEMP% that hold its marker, of no check still running.
void removeStaleSandboxes(const wstring& temp) {
    for (const wstring& name : listDir(temp))
        if (isStaleSandbox(temp, name)) removeTree(temp + L"\\" + name);
}

wstring stamp() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t buf[32];
    swprintf(buf, 32, L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return buf;
}

// Whether Windows applied a compatibility layer: the version this program is
// told by GetVersionExW, which the layers change, without the layer and under it.
wstring layerApplied(const Setup& s, const wstring& layer) {
    wstring out = s.report + L"\\compat-" + layer + L"-version.txt";
    Run r{{s.self, L"--probe-version", out},
          {{true, L"__COMPAT_LAYER", layer}},
          s.sandbox,
          {},
          s.report + L"\\compat-" + layer + L"-probe",
          30000,
          nullptr};
    run(r);
    std::string seen;
    if (!readBytes(out, &seen)) return L"unknown: the probe under the layer wrote nothing";
    wstring under = widen(seen.c_str()), plain = versionSeen();
    return (under != plain ? L"applied" : L"not applied") + wstring(L": GetVersionExW gives ") + under +
           L" under it, " + plain + L" without";
}

// The uninstall key as it was before the check: none, or the one --replace set aside.
std::vector<RawValue> setAside;

bool putBack() {
    deleteEntry();
    return setAside.empty() || restoreEntry(setAside);
}

BOOL WINAPI stopped(DWORD) {
    putBack();
    ExitProcess(2);
}

int probeVersion(const wchar_t* out) { return writeBytes(out, narrow(versionSeen())) ? 0 : 1; }

bool wanted(const CheckOptions& o, const wchar_t* stage) {
    bool asked = std::find(o.only.begin(), o.only.end(), stage) != o.only.end();
    return asked || (o.only.empty() && wcscmp(stage, L"install") != 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    if (argc == 3 && wcscmp(argv[1], L"--probe-version") == 0) return probeVersion(argv[2]);
    CheckOptions o;
    if (!parse(argc, argv, o)) return usage();

    Setup s;
    wstring own = ownFolder();
    s.self = own + L"\\check.exe";
    s.setup = fullPath(o.setup.empty() ? own + L"\\..\\setup.exe" : o.setup);
    s.payload = fullPath(o.payload.empty() ? own + L"\\payload" : o.payload);
    s.chromeDouble = own + L"\\chrome.exe";
    s.realChrome = o.realChrome;
    if (!exists(s.setup)) return cannot(L"no setup at " + s.setup);
    for (const char* name : expected::carried)
        if (!exists(s.payload + L"\\" + widen(name))) return cannot(L"the payload has no " + widen(name));
    if (!s.realChrome && !exists(s.chromeDouble)) return cannot(L"no chrome.exe double at " + s.chromeDouble);
    if (!o.powershell.empty() && !exists(o.powershell)) return cannot(L"no PowerShell at " + o.powershell);
    if (s.realChrome) {
        // Where the launcher looks first, with the machine's own values.
        for (const wchar_t* var : {L"PROGRAMFILES", L"PROGRAMFILES(X86)"}) {
            wstring base = envVar(var), path = base;
            for (const char* part : expected::chromeFolder) path += L"\\" + widen(part);
            path += L"\\" + widen(expected::chromeName);
            if (s.machineChrome.empty() && !base.empty() && exists(path)) s.machineChrome = path;
        }
        if (s.machineChrome.empty()) return cannot(L"--real-chrome, and no chrome.exe under PROGRAMFILES");
    }

    // The one thing outside the sandbox the check touches: the uninstall key.
    wstring temp = tempFolder();
    Entry entry = readEntry();
    Owner owner = entry.exists ? ownerOf(entry, temp) : Owner::Installed;
    bool leftover = entry.exists && owner == Owner::StoppedCheck;
    if (entry.exists && owner == Owner::RunningCheck)
        return cannot(L"another check.exe runs for this user, with the uninstall key its own; let it end first");
    if (entry.exists && !leftover && !o.replace)
        return cannot(L"the product is installed for this user (HKCU\\" + widen(expected::uninstallSubkey) +
                      L" exists); uninstall it, or run with --replace to have the check set it aside and put it back");

    removeStaleSandboxes(temp);
    s.sandbox = temp + L"\\" + kSandboxPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64());
    if (!makeDirs(s.sandbox) || !writeBytes(s.sandbox + kMarker, "check sandbox\n"))
        return cannot(L"cannot make the sandbox " + s.sandbox);
    s.report = fullPath(o.report.empty() ? own + L"\\report-" + stamp() : o.report);
    if (!makeDirs(s.report) || !openAnswer(s.report)) return cannot(L"cannot write the report folder " + s.report);
    if (leftover) {
        deleteEntry();
    } else if (entry.exists) {
        std::string kept;
        for (const auto& v : entry.values) kept += narrow(v.first + L" " + v.second) + "\n";
        if (!writeBytes(s.report + L"\\replaced-entry.txt", kept)) return cannot(L"cannot write replaced-entry.txt");
        setAside = saveEntry();
        if (!deleteEntry()) {
            putBack();
            return cannot(L"the uninstall key cannot be set aside");
        }
    }
    // A check stopped from its console puts the key back first; its programs end with its job.
    SetConsoleCtrlHandler(stopped, TRUE);
    if (!o.powershell.empty()) {
        s.binDir = s.sandbox + L"\\bin";
        makeDirs(s.binDir);
        copyFile(fullPath(o.powershell), s.binDir + L"\\" + widen(expected::powershellName));
    }

    std::string facts;
    progress(L"the setup: " + s.setup);
    progress(L"the report: " + s.report);
    for (const wstring& line : windowsFacts()) {
        progress(line);
        facts += narrow(line) + "\n";
    }
    Roots roots{s.sandbox + L"\\life\\Local", s.sandbox + L"\\life\\Roaming", s.sandbox + L"\\life\\Profile"};
    if (wanted(o, L"life"))
        life(s, L"life", roots, L"");
    else if (wanted(o, L"install"))
        life(s, L"life", roots, L"", false);
    if (wanted(o, L"failures")) failures(s);
    // Past MAX_PATH: the install folder longer than 260 units.
    if (wanted(o, L"long")) life(s, L"long", rootsOfLength(s.sandbox + L"\\long", 250), L"");
    // Where CreateDirectoryW's own limit falls: dataDir 249 and installDir 258 units long.
    if (wanted(o, L"edge")) life(s, L"edge", rootsOfLength(s.sandbox + L"\\edge", 230), L"");
    for (const wstring& layer : o.layers) {
        wstring applied = layerApplied(s, layer);
        progress(L"compat " + layer + L": " + applied);
        facts += "compat " + narrow(layer) + ": " + narrow(applied) + "\n";
        wstring label = L"compat-" + layer;
        life(s, label,
             {s.sandbox + L"\\" + label + L"\\Local", s.sandbox + L"\\" + label + L"\\Roaming",
              s.sandbox + L"\\" + label + L"\\Profile"},
             layer);
    }
    writeBytes(s.report + L"\\windows.txt", facts);

    if (!putBack())
        say(L"check: the uninstall key set aside could not be put back; its values are in replaced-entry.txt");
    if (!removeTree(s.sandbox)) progress(L"the sandbox could not be removed whole: " + s.sandbox);
    return summary();
}
