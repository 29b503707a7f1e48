// Stands in for powershell.exe. It reads its arguments and the -Command
// script as PowerShell does, records exactly what it got and what it made of
// it, then carries the script out (script.h lists the statements it knows).
// A command line or a script it cannot read is refused before anything is
// done, with the reason in the record.
//   VARNO_POWERSHELL_EXIT=N   record, then exit N at once without acting
//   VARNO_POWERSHELL_SLEEP=MS a slow PowerShell: wait MS before running the script
#include <string>
#include <vector>

#include "../record.h"
#include "remove.h"
#include "script.h"
#include "shortcut.h"

namespace {

using std::string;
using std::vector;
using std::wstring;

string q(const wstring& s) { return jsonText(s); }
string num(long long n) { return std::to_string(n); }

// What the command line asks for: the script, or why it is refused.
struct Parsed {
    bool hasScript = false;
    bool ok = false;
    wstring script, why;
    vector<Action> actions;
};

// PowerShell's options as the product may give them, then -Command and the
// script as one argument, last.
Parsed parse(int argc, wchar_t** argv) {
    Parsed p;
    int i = 1;
    for (; i < argc && _wcsicmp(argv[i], L"-Command") != 0; i++) {
        if (_wcsicmp(argv[i], L"-NoProfile") == 0 || _wcsicmp(argv[i], L"-NonInteractive") == 0) continue;
        if ((_wcsicmp(argv[i], L"-ExecutionPolicy") == 0 || _wcsicmp(argv[i], L"-WindowStyle") == 0) && i + 1 < argc) {
            i++;
            continue;
        }
        p.why = L"argument " + std::to_wstring(i) + L" is no option the double knows";
        return p;
    }
    if (i + 1 >= argc) {
        p.why = L"no -Command script";
        return p;
    }
    p.hasScript = true;
    p.script = argv[i + 1];
    if (i + 2 != argc) {
        p.why = L"arguments after the -Command script";
        return p;
    }
    p.ok = readScript(p.script, p.actions, p.why);
    if (!p.ok) p.why = L"script: " + p.why;
    return p;
}

bool envNumber(const wchar_t* name, long long& out) {
    wstring v = record::env(name);
    if (v.empty()) return false;
    wchar_t* end = nullptr;
    out = wcstoll(v.c_str(), &end, 10);
    return end && *end == 0;
}

// What the script is about, for the record: the shortcut it saves and the
// paths it removes, as the script says them.
string intent(const Parsed& p) {
    const Action* save = nullptr;
    string removed;
    for (const Action& a : p.actions) {
        if (a.kind == Action::Save && !save) save = &a;
        if (a.kind == Action::Remove) removed += (removed.empty() ? "" : ", ") + q(a.path);
    }
    if (save) {
        const Shortcut& s = save->shortcut;
        wstring file;
        int index = 0;
        splitIconLocation(s.iconLocation, file, index);
        return ", \"kind\": \"shortcut\", \"shortcutPath\": " + q(s.path) + ", \"targetPath\": " + q(s.targetPath) +
               ", \"workingDirectory\": " + q(s.workingDirectory) + ", \"iconLocation\": " + q(s.iconLocation) +
               ", \"iconPath\": " + q(file) + ", \"iconIndex\": " + num(index) +
               ", \"description\": " + q(s.description);
    }
    return string(", \"kind\": \"") + (removed.empty() ? "script" : "removal") + "\", \"removed\": [" + removed + "]";
}

}  // namespace

int wmain() {
    const ULONGLONG started = GetTickCount64();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 1;
    Parsed p = parse(argc, argv);
    LocalFree(argv);
    string base = "\"script\": " + (p.hasScript ? q(p.script) : string("null"));
    base += p.ok ? intent(p) : ", \"kind\": \"rejected\", \"reason\": " + q(p.why);
    auto put = [&](const string& more) { record::write(L"powershell", record::common(base + more)); };

    long long forced = 0, sleepMs = 0;
    if (envNumber(L"VARNO_POWERSHELL_EXIT", forced)) {
        put(", \"forcedExit\": " + num(forced) + ", \"phase\": \"done\", \"exitCode\": " + num(forced));
        return static_cast<int>(forced);
    }
    if (!envNumber(L"VARNO_POWERSHELL_SLEEP", sleepMs) || sleepMs < 0) sleepMs = 0;
    base += ", \"sleepMs\": " + num(sleepMs);
    if (!p.ok) {
        put(", \"phase\": \"done\", \"exitCode\": 1");
        return 1;
    }
    put(", \"phase\": \"started\"");
    if (sleepMs) Sleep(static_cast<DWORD>(sleepMs));

    // Start-Sleep counts from this process's start, after any slow start, as
    // a real PowerShell's start is part of its pause.
    ULONGLONG due = started + static_cast<ULONGLONG>(sleepMs);
    string results;
    bool removing = false, saved = false;
    for (const Action& a : p.actions) {
        if (a.kind == Action::Sleep) {
            due += static_cast<ULONGLONG>(a.ms);
            for (ULONGLONG now; (now = GetTickCount64()) < due;) Sleep(static_cast<DWORD>(due - now));
        } else if (a.kind == Action::Save) {
            string err = saveShortcut(a.shortcut);
            if (!err.empty()) {
                put(", \"phase\": \"done\", \"saved\": false, \"error\": " + q(wstring(err.begin(), err.end())) +
                    ", \"exitCode\": 1");
                return 1;
            }
            saved = true;
        } else {
            if (!removing) {
                removing = true;
                base += ", \"removalT\": " + num(static_cast<long long>(GetTickCount64()));
                put(", \"phase\": \"removing\"");
            }
            results += (results.empty() ? "" : ", ") + removeItem(a.path);
        }
    }
    if (saved) base += ", \"saved\": true";
    if (removing) base += ", \"results\": [" + results + "]";
    put(", \"phase\": \"done\", \"exitCode\": 0");
    return 0;
}
