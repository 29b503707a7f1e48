// The Windows check: the whole life of an installation on the machine it
// runs on, each step held against what the tests' oracle expects
// (expected.h, generated from it). What the files share.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "job.h"
#include "options.h"

using std::wstring;

// --- the answer (verdict.cpp) --------------------------------------------------

// The one place the check's lines go: the console and the report's answer.txt.
void say(const wstring& line);
// A progress line, for the person watching.
void progress(const wstring& what);
// One check: PASS name, or FAIL name: expected ... got ....
bool verdict(const wstring& name, bool ok, const wstring& expected, const wstring& got);
// verdict on two values, shown as quoted texts.
bool same(const wstring& name, const wstring& expected, const wstring& got);
// Opens report/answer.txt, where every line also goes; false when it cannot.
bool openAnswer(const wstring& reportDir);
// The last line, N passed, N failed; the exit status: 0 when none failed, 1 otherwise.
int summary();
// text as a quoted literal, every unit outside printable ASCII escaped.
wstring quoted(const wstring& text);

// --- the machine (system.cpp) -------------------------------------------------

wstring widen(const char* utf8);
std::string narrow(const wstring& text);
// The \\?\ form of a full path, for paths longer than MAX_PATH.
wstring longForm(const wstring& path);
bool isDir(const wstring& path);
bool exists(const wstring& path);
// Makes path and its missing parents.
bool makeDirs(const wstring& path);
// Removes path and all it holds, links themselves and not what they name.
bool removeTree(const wstring& path);
bool readBytes(const wstring& path, std::string* bytes);
bool writeBytes(const wstring& path, const std::string& bytes);
bool copyFile(const wstring& from, const wstring& to);
// The names in a folder, sorted.
std::vector<wstring> listDir(const wstring& dir);
// Every file and folder under root with its size and write time: equal before
// and after when nothing changed.
std::vector<wstring> snapshot(const wstring& root);
// How the programs describe a Windows error code: the system's message in US
// English, else in its default language, less its trailing CR and LF.
wstring describe(DWORD code);
wstring envVar(const wchar_t* name);

// A shortcut as the shell's link object reads it.
struct Link {
    bool read = false;
    wstring why;  // when not read: what failed
    wstring target, folder, icon, arguments, description;
    int iconIndex = -1;
};
Link readLink(const wstring& path);

// The uninstall key's values, as the registry functions give them: "TYPE
// data" by name (REG_SZ text, REG_DWORD in decimal, any other type as its
// number and hex bytes).
struct Entry {
    bool exists = false;
    DWORD subkeys = 0;
    std::vector<std::pair<wstring, wstring>> values;  // in the order enumerated
};
Entry readEntry();
// The raw values, to be put back after --replace.
struct RawValue {
    wstring name;
    DWORD type = 0;
    std::string data;
};
std::vector<RawValue> saveEntry();
bool restoreEntry(const std::vector<RawValue>& values);
// Deletes the key; true when it is gone.
bool deleteEntry();

// What Windows says of itself, as lines for the report.
std::vector<wstring> windowsFacts();
// The version GetVersionExW gives this process: major.minor.build.
wstring versionSeen();

// --- running a program (system.cpp) -------------------------------------------

struct SeenBox {
    wstring caption, text, icon;
    std::vector<int> buttons;
    long long shownT = 0, answeredT = -1;
};
struct SeenProcess {
    DWORD pid = 0;
    wstring image;
    long long t = 0;
    bool main = false;
};
struct Seen {
    bool started = false;
    DWORD startError = 0;
    bool timedOut = false;
    bool haveCode = false;
    DWORD exitCode = 0;
    size_t leftRunning = 0;
    std::vector<SeenBox> boxes;
    std::vector<SeenProcess> processes;
    // The processes whose image's file name is name (case-insensitive).
    std::vector<SeenProcess> named(const wstring& name) const;
};
struct Run {
    std::vector<wstring> argv;
    std::vector<EnvOp> env;
    wstring cwd;
    std::vector<Answer> answers;
    wstring reportAs;  // the report's base name for this run: NAME.json and NAME\ for the pictures
    long long timeoutMs = 60000;
    std::function<bool(const Job&)> stop;
};
Seen run(const Run& r);

// --- the stages (life.cpp) ----------------------------------------------------

struct Setup {
    wstring setup, payload, chromeDouble, self;
    wstring sandbox, report;
    wstring binDir;  // the folder put first on PATH (the PowerShell given), or empty
    bool realChrome = false;
    wstring machineChrome;  // with realChrome: the chrome.exe the launcher will find
};

// The three user folders of one life, in Windows form.
struct Roots {
    wstring local, roaming, profile;
};
// An expected template with its roots filled in.
wstring at(const char* tmpl, const Roots& r);

// The whole life in the folders roots, with the compatibility layer for every
// program (or none); without whole, the installation alone, up to Chrome.
void life(const Setup& s, const wstring& label, const Roots& roots, const wstring& layer, bool whole = true);
// The failures a machine can show without harm.
void failures(const Setup& s);
// Roots under dir whose LOCALAPPDATA is exactly localLength units long.
Roots rootsOfLength(const wstring& dir, size_t localLength);
