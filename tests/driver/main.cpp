// End-to-end test driver: starts a program inside a job object, records the
// processes of the job, finds every message box they show, answers it by
// script and writes what happened as JSON. See README.md beside this file.
// This file reads the command line.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

#include "file.h"
#include "options.h"
#include "run.h"
#include "showbox.h"

namespace {

void usage() {
    fwprintf(stderr,
             L"usage: testdriver --out RESULT.json [--timeout-ms N] [--tick-ms N] [--cwd DIR] [--set NAME=VALUE]...\n"
             L"                  [--set-file NAME=FILE]... [--unset NAME]... [--answer ANSWER]... [--shots DIR]\n"
             L"                  [--stdout-pipe]\n"
             L"                  -- PROGRAM [ARGS...]\n"
             L"       testdriver --show-box STYLE CAPTION TEXT\n"
             L"ANSWER: [hold:MS:](ok|cancel|abort|retry|ignore|yes|no|tryagain|continue|ID)\n");
}

// Base 0 lets wcstoll read "0x10" as 16 and "010" as 8. Trailing text such as "12ms" and negative
// numbers are rejected, so every accepted value is at least 0.
bool parseInt(const std::wstring& s, i64& v) {
    if (s.empty()) return false;
    wchar_t* end = nullptr;
    long long r = wcstoll(s.c_str(), &end, 0);
    if (*end || r < 0) return false;
    v = r;
    return true;
}

// "hold:1500:Yes" sets hold to 1500 and then matches "yes" to IDYES. "7" needs no name and sets id
// 7. The hold is left unset when there is no "hold:" prefix.
bool parseAnswer(const std::wstring& text, Answer& a) {
    std::wstring s = text;
    if (s.compare(0, 5, L"hold:") == 0) {
        size_t c = s.find(L':', 5);
        i64 ms;
        // The 24-hour cap keeps the milliseconds within an int before the cast below.
        if (c == std::wstring::npos || !parseInt(s.substr(5, c - 5), ms) || ms > i64(24) * 3600 * 1000) return false;
        a.hold = static_cast<int>(ms);
        s = s.substr(c + 1);
    }
    static const struct {
        const wchar_t* name;
        int id;
    } names[] = {{L"ok", IDOK},       {L"cancel", IDCANCEL},     {L"abort", IDABORT},
                 {L"retry", IDRETRY}, {L"ignore", IDIGNORE},     {L"yes", IDYES},
                 {L"no", IDNO},       {L"tryagain", IDTRYAGAIN}, {L"continue", IDCONTINUE}};
    for (auto& n : names)
        if (_wcsicmp(s.c_str(), n.name) == 0) {
            a.id = n.id;
            return true;
        }
    i64 id;
    // Anything that is not a button name must be a plain number from 0 to 0xFFFF.
    if (!parseInt(s, id) || id > 0xFFFF) return false;
    a.id = static_cast<int>(id);
    return true;
}

// One option and its value, into o; false (said on stderr) when it is not one.
bool option(const std::wstring& a, const wchar_t* v, Options& o) {
    if (a == L"--out") {
        o.out = v;
    } else if (a == L"--timeout-ms") {
        if (parseInt(v, o.timeoutMs)) return true;
        fwprintf(stderr, L"testdriver: bad --timeout-ms %ls\n", v);
        return false;
    } else if (a == L"--tick-ms") {
        if (parseInt(v, o.tickMs) && o.tickMs > 0 && o.tickMs <= 1000) return true;
        fwprintf(stderr, L"testdriver: bad --tick-ms %ls\n", v);
        return false;
    } else if (a == L"--cwd") {
        o.cwd = v;
    } else if (a == L"--set") {
        std::wstring s = v;
        // The search starts at index 1 so a name may begin with '=', the same rule env.cpp uses
        // for entry names.
        size_t eq = s.find(L'=', 1);
        if (eq == std::wstring::npos) {
            fwprintf(stderr, L"testdriver: --set wants NAME=VALUE, got %ls\n", v);
            return false;
        }
        o.env.push_back({true, s.substr(0, eq), s.substr(eq + 1)});
    } else if (a == L"--set-file") {
        // A value too long for the driver's own command line, from a UTF-8 file.
        std::wstring s = v;
        size_t eq = s.find(L'=', 1);
        std::string bytes;
        if (eq == std::wstring::npos || !readFile(s.substr(eq + 1), &bytes)) {
            fwprintf(stderr, L"testdriver: --set-file wants NAME=FILE with a readable FILE, got %ls\n", v);
            return false;
        }
        // The first call only measures the UTF-16 length and the second fills the string. An empty
        // file gives n of 0 and an empty value.
        int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        std::wstring value(static_cast<size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &value[0], n);
        o.env.push_back({true, s.substr(0, eq), value});
    } else if (a == L"--unset") {
        // An unset op needs only the name. Its value is ignored.
        o.env.push_back({false, v, L""});
    } else if (a == L"--answer") {
        Answer ans;
        if (!parseAnswer(v, ans)) {
            fwprintf(stderr, L"testdriver: bad --answer %ls\n", v);
            return false;
        }
        o.answers.push_back(ans);
    } else if (a == L"--shots") {
        o.shots = v;
    }
    return true;
}

// Must name exactly the options that option() handles, because option() quietly accepts any name
// it does not know.
bool takesValue(const std::wstring& a) {
    for (const wchar_t* name : {L"--out", L"--timeout-ms", L"--tick-ms", L"--cwd", L"--set", L"--set-file", L"--unset",
                                L"--answer", L"--shots"})
        if (a == name) return true;
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // --show-box is honoured only as the first argument, and it skips all other parsing.
    if (argc >= 2 && wcscmp(argv[1], L"--show-box") == 0) return showBox(argc, argv);
    Options o;
    int i = 1;
    for (; i < argc; i++) {
        std::wstring a = argv[i];
        // Everything after "--" is the program and its arguments, even when it looks like an
        // option.
        if (a == L"--") {
            i++;
            break;
        }
        if (a == L"--stdout-pipe") {
            o.stdoutPipe = true;
        } else if (takesValue(a)) {
            if (i + 1 >= argc) {
                fwprintf(stderr, L"testdriver: %ls needs a value\n", a.c_str());
                return 2;
            }
            if (!option(a, argv[++i], o)) return 2;
        } else {
            // --help and -h print only the usage, while any other unknown option also gets a
            // message. Every parse failure returns 2.
            if (a != L"--help" && a != L"-h") fwprintf(stderr, L"testdriver: unknown option %ls\n", a.c_str());
            usage();
            return 2;
        }
    }
    // Both --out and a program after "--" are required.
    if (o.out.empty() || i >= argc) {
        usage();
        return 2;
    }
    o.argv.assign(argv + i, argv + argc);
    return runProgram(o);
}
