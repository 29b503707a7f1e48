// The stages: the whole life of an installation in fresh user folders, and
// the failures a machine can show without harm. Every expected value comes
// from expected.h, which the build generates from the tests' oracle.
#include <stdlib.h>

#include <algorithm>

#include "check.h"
#include "expected.h"

namespace {

// The bound given to every run() below; endsWell reports a timed-out run in whole seconds of it,
// so 60000 shows as "60 s".
const long long kRunMs = 60000;     // the longest any one program may run
const long long kRemovalMs = 3000;  // for the removal to be seen done once the uninstaller's job is empty
const long long kChromeMs = 30000;  // for a real Chrome to write its profile

// Puts each value in place of the next "%s" of tmpl, left to right; values beyond the last "%s"
// are dropped and any "%s" beyond the values stays as it is, so "a %s b %s" with {X} gives "a X b
// %s".
wstring fill(const wstring& tmpl, const std::vector<wstring>& values) {
    wstring out;
    size_t at = 0;
    for (const wstring& v : values) {
        // Searching from at, just past the last "%s" replaced, keeps a value that itself holds
        // "%s" from being replaced again.
        size_t p = tmpl.find(L"%s", at);
        if (p == wstring::npos) break;
        out += tmpl.substr(at, p - at) + v;
        at = p + 2;
    }
    return out + tmpl.substr(at);
}

// Ordinal comparison with case ignored, as the process list and the oracle may differ only in the
// case of a file name.
bool sameNoCase(const wstring& a, const wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Renders button ids as the report shows them: OK, Yes and No by name, any other id as its number,
// so {IDYES, 99} gives "[Yes 99]".
wstring buttonNames(const std::vector<int>& ids) {
    wstring out;
    for (int id : ids) {
        const wchar_t* n = id == IDOK ? L"OK" : id == IDYES ? L"Yes" : id == IDNO ? L"No" : nullptr;
        out += (out.empty() ? L"" : L" ") + (n ? wstring(n) : std::to_wstring(id));
    }
    return L"[" + out + L"]";
}

// Caption, text, icon and buttons of one box against the oracle's.
void boxIs(const wstring& name, const Seen& seen, size_t index, const expected::Box& want, const wstring& text) {
    // Entries of 0 in the oracle's button list are dropped, so only real ids are compared with
    // what the box showed.
    std::vector<int> buttons;
    for (int id : want.buttons)
        if (id) buttons.push_back(id);
    // A box that never appeared fails all four fields, each with the count of boxes that did, so
    // the report still names what each field should have been.
    if (index >= seen.boxes.size()) {
        wstring got = L"no box (" + std::to_wstring(seen.boxes.size()) + L" shown)";
        verdict(name + L".caption", false, quoted(widen(expected::caption)), got);
        verdict(name + L".text", false, quoted(text), got);
        verdict(name + L".icon", false, widen(want.icon), got);
        verdict(name + L".buttons", false, buttonNames(buttons), got);
        return;
    }
    const SeenBox& b = seen.boxes[index];
    same(name + L".caption", widen(expected::caption), b.caption);
    same(name + L".text", text, b.text);
    verdict(name + L".icon", b.icon == widen(want.icon), widen(want.icon), b.icon);
    verdict(name + L".buttons", b.buttons == buttons, buttonNames(buttons), buttonNames(b.buttons));
}

// A run's end: by itself, within its time, with status 0.
void endsWell(const wstring& name, const Seen& seen) {
    // The first failing condition, in this order, names what went wrong: a run that never started
    // hides its time, and one still running has no status to show.
    wstring got = !seen.started    ? L"not started (error " + std::to_wstring(seen.startError) + L")"
                  : seen.timedOut  ? L"still running after " + std::to_wstring(kRunMs / 1000) + L" s"
                  : !seen.haveCode ? wstring(L"no exit status")
                                   : L"exit status " + std::to_wstring(seen.exitCode);
    verdict(name, seen.started && !seen.timedOut && seen.haveCode && seen.exitCode == 0, L"exit status 0", got);
}

// Counts the boxes a run showed; the texts of all of them go into the report, so a wrong count
// shows which boxes came.
void boxCount(const wstring& name, const Seen& seen, size_t want) {
    wstring texts;
    // Each box text is quoted and joined with ", ", so two boxes read as ["a", "b"] inside the
    // brackets.
    for (const SeenBox& b : seen.boxes) texts += (texts.empty() ? L"" : L", ") + quoted(b.text);
    verdict(name, seen.boxes.size() == want, std::to_wstring(want) + L" box(es)",
            std::to_wstring(seen.boxes.size()) + L" [" + texts + L"]");
}

// --- the doubles' records ------------------------------------------------------

// A JSON string that starts at s[at] (the quote), as the doubles write them:
// only \" \\ and \uXXXX escapes.
wstring jsonString(const std::string& s, size_t& at) {
    std::string bytes;
    wstring out;
    for (at++; at < s.size() && s[at] != '"'; at++) {
        if (s[at] == '\\' && at + 1 < s.size()) {
            at++;
            // at + 4 < s.size() asks for the four hex digits and at least one more character, the
            // closing quote, before reading them.
            if (s[at] == 'u' && at + 4 < s.size()) {
                out += widen(bytes.c_str());
                bytes.clear();
                // The four hex digits make one UTF-16 unit; a character outside that plane arrives
                // as two escapes, each added here on its own.
                out += static_cast<wchar_t>(strtoul(s.substr(at + 1, 4).c_str(), nullptr, 16));
                at += 4;
                continue;
            }
        }
        bytes += s[at];
    }
    // Leaves at one past the closing quote, where the caller reads the ", " or the next field.
    at++;
    return out + widen(bytes.c_str());
}

// One start of the chrome double as it recorded it; a field absent from the file keeps its
// default: 0, empty argv, empty cwd.
struct Record {
    unsigned long long startedT = 0;
    std::vector<wstring> argv;
    wstring cwd;
};

// The chrome double's records in dir, oldest first.
std::vector<Record> chromeRecords(const wstring& dir) {
    std::vector<Record> out;
    // Only files named chrome-... count, and one that cannot be read is skipped rather than
    // failing the stage.
    for (const wstring& name : listDir(dir)) {
        std::string s;
        if (name.compare(0, 7, L"chrome-") != 0 || !readBytes(dir + L"\\" + name, &s)) continue;
        Record r;
        size_t at = s.find("\"startedT\": ");
        // 12 is the length of "\"startedT\": ", so strtoull starts at the first digit.
        if (at != std::string::npos) r.startedT = strtoull(s.c_str() + at + 12, nullptr, 10);
        at = s.find("\"argv\": [");
        if (at != std::string::npos) {
            // 9 skips "\"argv\": [" to the first element's opening quote; the loop stops at the
            // first character that is not a quote, such as the closing bracket.
            at += 9;
            while (at < s.size() && s[at] == '"') {
                r.argv.push_back(jsonString(s, at));
                if (s.compare(at, 2, ", ") == 0) at += 2;
            }
        }
        at = s.find("\"cwd\": ");
        if (at != std::string::npos) {
            // 7 skips "\"cwd\": " to the value's opening quote.
            at += 7;
            r.cwd = jsonString(s, at);
        }
        out.push_back(r);
    }
    // Oldest first, so index 0 is the start during setup or the launcher run and index 1 the
    // relaunch; a record without startedT sorts as 0, ahead of all others.
    std::sort(out.begin(), out.end(), [](const Record& a, const Record& b) { return a.startedT < b.startedT; });
    return out;
}

// Quotes each element and joins them with spaces inside brackets, the form every list verdict
// uses.
wstring joined(const std::vector<wstring>& v) {
    wstring out;
    for (const wstring& a : v) out += (out.empty() ? L"" : L" ") + quoted(a);
    return L"[" + out + L"]";
}

// The panel's address as the oracle's pattern has it: its opening, a host of
// the characters it allows, its closing.
bool isPanelArg(const wstring& arg) {
    wstring opening = widen(expected::panelOpening), closing = widen(expected::panelClosing);
    wstring allowed = widen(expected::panelHostChars);
    // The size test asks for a host of at least one character, and both compares reject an
    // argument missing the opening or the closing.
    if (arg.size() <= opening.size() + closing.size() || arg.compare(0, opening.size(), opening) != 0 ||
        arg.compare(arg.size() - closing.size(), closing.size(), closing) != 0)
        return false;
    wstring host = arg.substr(opening.size(), arg.size() - opening.size() - closing.size());
    // The host passes only if all of its characters are among the allowed ones.
    return host.find_first_not_of(allowed) == wstring::npos;
}

// Chrome's arguments as the double recorded them, against the oracle's.
void chromeArgsAre(const wstring& name, const Record* rec, const Roots& roots) {
    // The oracle's templates are filled with this life's roots, so the same list fits the short
    // and the long lives.
    std::vector<wstring> want;
    for (const char* a : expected::chromeArgs) want.push_back(at(a, roots));
    // The expected text shows the panel with HOST in place of its host, then the wanted arguments;
    // substr(1) drops the "[" that joined put at their front.
    wstring expectedText = L"[" + quoted(widen(expected::panelOpening) + L"HOST" + widen(expected::panelClosing)) +
                           L" " + joined(want).substr(1);
    if (!rec) {
        verdict(name, false, expectedText, L"no record of Chrome");
        return;
    }
    // argv[0] is the program and argv[1] the panel, so a good record has exactly two more elements
    // than the oracle's list.
    bool ok = rec->argv.size() == want.size() + 2 && isPanelArg(rec->argv[1]) &&
              std::equal(want.begin(), want.end(), rec->argv.begin() + 2);
    // The report leaves the program out of what was got, and an empty argv gives an empty list
    // rather than starting past its end.
    std::vector<wstring> got(rec->argv.begin() + (rec->argv.empty() ? 0 : 1), rec->argv.end());
    verdict(name, ok, expectedText, joined(got));
}

// The part before the last backslash; a path without one comes back whole.
wstring folderOf(const wstring& path) { return path.substr(0, path.find_last_of(L'\\')); }

wstring trimSlash(wstring s) {
    while (s.size() > 3 && s.back() == L'\\') s.pop_back();
    return s;
}

// --- one life ------------------------------------------------------------------

struct Place {
    // Under the sandbox, removed with it at the end of the check.
    wstring dir;      // the life's own folder in the sandbox
    wstring report;   // and in the report
    // Inside the report folder, so the double's records stay after the sandbox goes.
    wstring records;  // where the doubles write
    wstring pf, pf86, cwd;
    wstring chrome;  // the chrome.exe the launcher must start
};

// Each life gets its own folders under the sandbox and the report, named by label, and makes them
// before anything runs.
Place place(const Setup& s, const wstring& label) {
    Place p;
    p.dir = s.sandbox + L"\\" + label;
    p.report = s.report + L"\\" + label;
    p.records = p.report + L"\\records";
    p.pf = p.dir + L"\\Program Files";
    p.pf86 = p.dir + L"\\Program Files (x86)";
    p.cwd = p.dir + L"\\cwd";
    for (const wstring& d : {p.records, p.pf, p.pf86, p.cwd}) makeDirs(d);
    return p;
}

// Builds base\<each of the oracle's chromeFolder parts>\<chromeName>, the place the launcher is
// meant to find Chrome under a Program Files folder.
wstring chromeUnder(const wstring& base) {
    wstring path = base;
    for (const char* part : expected::chromeFolder) path += L"\\" + widen(part);
    return path + L"\\" + widen(expected::chromeName);
}

// The environment every program of a life runs with: the user folders point into the life's roots
// and the doubles write into its records folder.
std::vector<EnvOp> envFor(const Setup& s, const Place& p, const Roots& roots, const wstring& layer) {
    std::vector<EnvOp> env = {
        {true, L"LOCALAPPDATA", roots.local},
        {true, L"APPDATA", roots.roaming},
        {true, L"USERPROFILE", roots.profile},
        {true, L"VARNO_RECORD_DIR", p.records},
    };
    // Only with the double are the Program Files folders moved into the life, where chromeUnder
    // put the copy; with a real Chrome the machine's own stay.
    if (!s.realChrome) {
        env.push_back({true, L"PROGRAMFILES", p.pf});
        env.push_back({true, L"PROGRAMFILES(X86)", p.pf86});
    }
    // The sandbox's bin folder goes first on PATH, so the PowerShell copied there is found before
    // the machine's.
    if (!s.binDir.empty()) env.push_back({true, L"PATH", s.binDir + L";" + envVar(L"PATH")});
    if (!layer.empty()) env.push_back({true, L"__COMPAT_LAYER", layer});
    return env;
}

void makeRoots(const Roots& roots) {
    makeDirs(roots.local);
    makeDirs(roots.roaming);
    // The Desktop folder is made because the setup puts its link there.
    makeDirs(roots.profile + L"\\Desktop");
}

// Counts every run of the whole check, so report names stay unique and ordered across lives, such
// as 3-setup then 4-launcher.
int runs = 0;

wstring reportAs(const Place& p, const wchar_t* what) {
    // The counter goes up before use, so the first run is named 1-....
    return p.report + L"\\" + std::to_wstring(++runs) + L"-" + what;
}

bool holdsChrome(const Job& job) {
    for (const Process& p : job.processes()) {
        // find_last_of gives npos when there is no backslash, and npos + 1 wraps to 0, so the
        // whole image is taken as the file name.
        wstring file = p.image.substr(p.image.find_last_of(L'\\') + 1);
        if (sameNoCase(file, widen(expected::chromeName))) return true;
    }
    return false;
}

// A real Chrome does not end by itself: the run ends, and Chrome's processes
// with it, once Chrome runs in the run's job and (when profile is given) has
// written into the profile folder, or when its bound has passed.
std::function<bool(const Job&)> untilChrome(const Setup& s, const wstring& profile) {
    // The double ends by itself, so no stop condition is needed.
    if (!s.realChrome) return nullptr;
    // The bound counts from when the condition is made, just before its run starts.
    ULONGLONG until = GetTickCount64() + kChromeMs;
    return [profile, until](const Job& job) {
        return (holdsChrome(job) && (profile.empty() || !listDir(profile).empty())) || GetTickCount64() > until;
    };
}

// The installed files against the payload, byte for byte, and nothing else beside them.
void filesAre(const Setup& s, const wstring& label, const Roots& roots) {
    // Each file the payload carries is read from the payload and from the install folder and
    // compared as whole byte strings.
    wstring dir = at(expected::installDir, roots);
    std::vector<wstring> want;
    for (const char* name : expected::carried) {
        wstring n = widen(name);
        want.push_back(n);
        std::string built, installed;
        bool haveBuilt = readBytes(s.payload + L"\\" + n, &built);
        bool haveInstalled = readBytes(dir + L"\\" + n, &installed);
        wstring got = !haveInstalled ? L"no such file"
                      : installed == built
                          ? L"the same bytes"
                          : std::to_wstring(installed.size()) + L" bytes that differ from the payload's";
        // A file missing from the payload also fails, even if the installed file is there.
        verdict(label + L".files." + n, haveBuilt && haveInstalled && installed == built,
                L"the payload's " + std::to_wstring(built.size()) + L" bytes", got);
    }
    // The sorted list of names is compared, element by element, with the listing of the install
    // folder, so any extra or missing name fails.
    std::sort(want.begin(), want.end());
    verdict(label + L".files.nothing-else", listDir(dir) == want, joined(want), joined(listDir(dir)));
}

// One link's fields through the shell's link object. A target beyond
// MAX_PATH is only noted: the link object gives back at most MAX_PATH units
// of it (Wine gives none), and Windows could not start it anyway.
Link linkIs(const wstring& name, const wstring& path, const Roots& roots) {
    Link l = readLink(path);
    // The same test life uses to decide whether the installed programs run from copies.
    bool deep = at(expected::launcher, roots).size() >= MAX_PATH;
    if (deep) progress(name + L": the link object gives the target as " + quoted(l.target));
    struct {
        const wchar_t* field;
        wstring want, got;
    } rows[] = {
        {L"target", at(expected::launcher, roots), l.target},
        {L"folder", at(expected::installDir, roots), l.folder},
        {L"icon", at(expected::icon, roots), l.icon},
        {L"index", L"0", std::to_wstring(l.iconIndex)},
        {L"description", widen(expected::product), l.description},
        {L"arguments", L"", l.arguments},
    };
    for (auto& row : rows) {
        // Only the target row is skipped when deep; the other fields are still checked.
        if (deep && row.field == wstring(L"target")) continue;
        // A link that cannot be read fails every row, each with the reason readLink gave.
        if (l.read)
            same(name + L"." + row.field, row.want, row.got);
        else
            verdict(name + L"." + row.field, false, quoted(row.want), L"a link that cannot be read: " + l.why);
    }
    return l;
}

// The seven values, each by name, and nothing else under the key.
void entryIs(const wstring& label, const Roots& roots) {
    Entry e = readEntry();
    std::vector<wstring> names;
    for (const expected::Value& v : expected::uninstallValues) {
        wstring name = widen(v.name);
        names.push_back(name);
        // Values are compared as "TYPE data", with the data's root markers filled from this life's
        // roots.
        wstring want = widen(v.type) + L" " + at(v.data, roots);
        // Stays "no key" or "no such value" when no value of that name is found.
        wstring got = !e.exists ? L"no key" : L"no such value";
        for (const auto& value : e.values)
            if (value.first == name) got = value.second;
        same(label + L".entry." + name, want, got);
    }
    std::vector<wstring> extra;
    for (const auto& value : e.values)
        if (std::find(names.begin(), names.end(), value.first) == names.end()) extra.push_back(value.first);
    // Subkeys count as something else under the key and fail nothing-else by themselves.
    if (e.subkeys) extra.push_back(std::to_wstring(e.subkeys) + L" subkey(s)");
    verdict(label + L".entry.nothing-else", e.exists && extra.empty(), L"the seven values alone",
            e.exists ? joined(extra) : L"no key");
}

bool launcherAfterBox(const wstring& name, const Seen& seen) {
    // carried[0] is the launcher: exactly one start of it must follow the answer to the last box
    // the setup showed.
    std::vector<SeenProcess> started = seen.named(widen(expected::carried[0]));
    // -1 when no box was shown, so ok is false whatever the start time.
    long long answered = seen.boxes.empty() ? -1 : seen.boxes.back().answeredT;
    bool ok = started.size() == 1 && answered >= 0 && started[0].t >= answered;
    wstring got = std::to_wstring(started.size()) + L" start(s)";
    if (started.size() == 1)
        got += L", at " + std::to_wstring(started[0].t) + L" ms, box answered at " + std::to_wstring(answered) + L" ms";
    return verdict(name, ok, L"one start after the box was answered", got);
}

// What Chrome did: the double's record, or the real one's processes and files.
void chromeDid(const Setup& s, const wstring& name, const Seen& seen, const Place& p, const Roots& roots,
               size_t recordIndex) {
    wstring profile = at(expected::chromeProfile, roots);
    if (s.realChrome) {
        std::vector<SeenProcess> chrome = seen.named(widen(expected::chromeName));
        // Only the first Chrome process seen is compared with the machine's chrome.exe, in any
        // case.
        verdict(name + L".program", !chrome.empty() && sameNoCase(chrome[0].image, s.machineChrome),
                quoted(s.machineChrome), chrome.empty() ? L"no Chrome started" : quoted(chrome[0].image));
        verdict(name + L".profile-written", !listDir(profile).empty(), L"Chrome's own files in " + quoted(profile),
                L"an empty or missing folder after " + std::to_wstring(kChromeMs / 1000) + L" s");
        // leftRunning counts Chrome processes that outlived the run, after untilChrome ended it.
        verdict(name + L".ended", seen.leftRunning == 0, L"every Chrome process the check started ended",
                std::to_wstring(seen.leftRunning) + L" still running");
        return;
    }
    std::vector<Record> records = chromeRecords(p.records);
    // recordIndex picks which start of the double to judge; without that many records the checks
    // report "(no record)".
    const Record* rec = recordIndex < records.size() ? &records[recordIndex] : nullptr;
    same(name + L".program", p.chrome, rec && !rec->argv.empty() ? rec->argv[0] : L"(no record)");
    chromeArgsAre(name + L".arguments", rec, roots);
    // The double's recorded working folder loses its trailing backslashes before it is compared
    // with the folder holding p.chrome.
    same(name + L".folder", folderOf(p.chrome), rec ? trimSlash(rec->cwd) : L"(no record)");
}

// Waits, within its bound, until every path is gone; the ones still there.
std::vector<wstring> stillThere(const std::vector<wstring>& paths, bool entry) {
    std::vector<wstring> left;
    // Polls every 200 ms until all the paths and, when entry is set, the uninstall key are gone,
    // or kRemovalMs has passed.
    for (ULONGLONG until = GetTickCount64() + kRemovalMs;; Sleep(200)) {
        left.clear();
        for (const wstring& path : paths)
            if (exists(path)) left.push_back(path);
        if (entry && readEntry().exists) left.push_back(L"the uninstall key");
        // What is returned is what remained at the last poll, so an empty list means all were gone
        // in time.
        if (left.empty() || GetTickCount64() > until) return left;
    }
}

// The launcher once more, from the desktop link's target in its working folder, as the shell starts it.
void relaunch(const Setup& s, const wstring& label, const Link& desktop, const std::vector<EnvOp>& env, const Place& p,
              const Roots& roots) {
    progress(label + L": the launcher from the desktop link's target");
    // Starts the link's own target from the link's own folder; a link that cannot be read, or has
    // no target, fails as one verdict.
    if (desktop.read && !desktop.target.empty()) {
        Seen again =
            run({{desktop.target}, env, desktop.folder, {}, reportAs(p, L"relaunch"), kRunMs, untilChrome(s, L"")});
        endsWell(label + L".relaunch.ends", again);
        boxCount(label + L".relaunch.boxes", again, 0);
        if (s.realChrome) {
            verdict(label + L".relaunch.chrome", !again.named(widen(expected::chromeName)).empty(), L"Chrome started",
                    L"no Chrome");
        } else {
            std::vector<Record> records = chromeRecords(p.records);
            // The second record, as the first came from the launcher started by the setup.
            chromeArgsAre(label + L".relaunch.chrome", records.size() > 1 ? &records[1] : nullptr, roots);
        }
    } else {
        verdict(label + L".relaunch", false, L"a desktop link to start from",
                desktop.read ? L"a link without a target" : L"none to read: " + desktop.why);
    }
}

}  // namespace

// Fills an oracle template: character 1 becomes the local root, 2 the roaming root, 3 the profile,
// and every other character is kept.
wstring at(const char* tmpl, const Roots& r) {
    wstring out;
    for (wchar_t c : widen(tmpl)) {
        if (c == 1)
            out += r.local;
        else if (c == 2)
            out += r.roaming;
        else if (c == 3)
            out += r.profile;
        else
            out += c;
    }
    return out;
}

// Roots whose local path is exactly localLength units long, made of folders of "d"; roaming and
// profile stay short beside dir. With dir at 50 units and 250 asked, three folders of 60 bring
// local to 233, then a last one of 16 makes 250.
Roots rootsOfLength(const wstring& dir, size_t localLength) {
    Roots r{dir, dir + L"\\Roaming", dir + L"\\Profile"};
    while (localLength > r.local.size() + 63) r.local += L"\\" + wstring(60, L'd');
    // Nothing is added when localLength is at most one unit beyond the current length, and local
    // then stays shorter than asked.
    if (localLength > r.local.size() + 1) r.local += L"\\" + wstring(localLength - r.local.size() - 1, L'd');
    return r;
}

// One installation from setup to removal in fresh roots; whole false stops after the
// installation's checks, before the relaunch and the uninstaller.
void life(const Setup& s, const wstring& label, const Roots& roots, const wstring& layer, bool whole) {
    progress(label + L": the setup, in " + roots.local);
    Place p = place(s, label);
    // With the double, Chrome is a copy under the life's own Program Files, where envFor points
    // PROGRAMFILES.
    p.chrome = s.realChrome ? s.machineChrome : chromeUnder(p.pf);
    if (!s.realChrome) {
        makeDirs(folderOf(p.chrome));
        copyFile(s.chromeDouble, p.chrome);
    }
    makeRoots(roots);
    std::vector<EnvOp> env = envFor(s, p, roots, layer);
    wstring profile = at(expected::chromeProfile, roots);

    // The answers passed to run are for the setup's one completion box, checked below as box 0.
    Seen setup = run({{s.setup}, env, p.cwd, {{0, IDOK}}, reportAs(p, L"setup"), kRunMs, untilChrome(s, profile)});
    endsWell(label + L".setup.ends", setup);
    boxCount(label + L".setup.boxes", setup, 1);
    boxIs(label + L".setup.box", setup, 0, expected::completedBox, widen(expected::completedBox.text));
    filesAre(s, label, roots);
    Link desktop = linkIs(label + L".link.desktop", at(expected::desktopLink, roots), roots);
    linkIs(label + L".link.start-menu", at(expected::startMenuLink, roots), roots);
    entryIs(label, roots);
    // Windows starts no program from a path of MAX_PATH units or more, neither
    // for the setup nor for the shell; there the installed programs run from
    // copies in a short folder, on the same folders.
    wstring launcher = at(expected::launcher, roots), uninstaller = at(expected::uninstaller, roots);
    // The same length test linkIs uses, so a deep life skips the target row there and the relaunch
    // here.
    bool deep = launcher.size() >= MAX_PATH;
    if (deep) {
        progress(label + L": the setup started the launcher " +
                 std::to_wstring(setup.named(widen(expected::carried[0])).size()) +
                 L" time(s) from beyond MAX_PATH; the installed programs run from copies in a short folder");
        wstring copies = p.dir + L"\\copies";
        makeDirs(copies);
        for (wstring* program : {&launcher, &uninstaller}) {
            // substr keeps the backslash before the file name, so the copy lands directly in
            // copies.
            wstring copy = copies + (*program).substr((*program).find_last_of(L'\\'));
            copyFile(*program, copy);
            *program = copy;
        }
        progress(label + L": the launcher");
        Seen started = run({{launcher}, env, p.cwd, {}, reportAs(p, L"launcher"), kRunMs, untilChrome(s, profile)});
        endsWell(label + L".launcher.ends", started);
        boxCount(label + L".launcher.boxes", started, 0);
        // With copies the launcher is run by the check itself, so its Chrome start is judged from
        // that run rather than the setup's.
        chromeDid(s, label + L".chrome", started, p, roots, 0);
    } else {
        // Without copies the setup itself started the launcher, so the setup's run holds its start
        // and Chrome's.
        launcherAfterBox(label + L".launcher.after-box", setup);
        chromeDid(s, label + L".chrome", setup, p, roots, 0);
    }
    // The profile folder must exist after the launch, with the double as with a real Chrome.
    verdict(label + L".profile.made", isDir(profile), L"the folder " + quoted(profile), L"none");

    if (!whole) return;
    // Skipped when deep, since the link's target lies beyond MAX_PATH.
    if (!deep) relaunch(s, label, desktop, env, p, roots);

    progress(label + L": the uninstaller, answered No");
    // The folder listing and the key are taken just before the run, so anything the No answer
    // changed shows as a difference.
    std::vector<wstring> before = snapshot(p.dir);
    Entry entryBefore = readEntry();
    Seen no = run({{uninstaller}, env, p.cwd, {{0, IDNO}}, reportAs(p, L"uninstall-no"), kRunMs, nullptr});
    endsWell(label + L".uninstall-no.ends", no);
    boxCount(label + L".uninstall-no.boxes", no, 1);
    boxIs(label + L".uninstall-no.box", no, 0, expected::confirmBox, widen(expected::confirmBox.text));
    Entry entryAfter = readEntry();
    std::vector<wstring> after = snapshot(p.dir);
    // One process means only the uninstaller itself ran.
    verdict(label + L".uninstall-no.nothing-changed",
            before == after && entryAfter.values == entryBefore.values && no.processes.size() == 1,
            L"the same files, the same entry, nothing started",
            std::to_wstring(after.size()) + L" paths for " + std::to_wstring(before.size()) +
                (entryAfter.values == entryBefore.values ? L", the same entry, " : L", another entry, ") +
                std::to_wstring(no.processes.size()) + L" process(es)");

    progress(label + L": the uninstaller, answered Yes");
    // Two boxes follow Yes: the confirmation, then the farewell, which is box 1.
    Seen yes = run({{uninstaller}, env, p.cwd, {{0, IDYES}, {0, IDOK}}, reportAs(p, L"uninstall"), kRunMs, nullptr});
    endsWell(label + L".uninstall.ends", yes);
    boxCount(label + L".uninstall.boxes", yes, 2);
    boxIs(label + L".uninstall.farewell", yes, 1, expected::farewellBox, widen(expected::farewellBox.text));
    struct {
        const wchar_t* name;
        std::vector<wstring> paths;
        bool entry;
    } gone[] = {
        {L"links", {at(expected::desktopLink, roots), at(expected::startMenuLink, roots)}, false},
        {L"entry", {}, true},
        {L"install-dir", {at(expected::installDir, roots)}, false},
        {L"data-dir", {at(expected::dataDir, roots)}, false},
    };
    // Each group waits with its own bound of kRemovalMs, so the links, the key and the two folders
    // are judged one after another.
    for (auto& g : gone) {
        std::vector<wstring> left = stillThere(g.paths, g.entry);
        verdict(label + L".uninstall." + g.name + L"-gone", left.empty(),
                L"gone within " + std::to_wstring(kRemovalMs / 1000) + L" s", L"still there: " + joined(left));
    }
    // Whatever this life left goes before the next, which must find no key.
    deleteEntry();
}

// Three runs in fresh places where the setup or the launcher must show one box, make nothing and
// start nothing.
void failures(const Setup& s) {
    progress(L"failures: LOCALAPPDATA empty");
    {
        Place p = place(s, L"no-user-folder");
        Roots roots{p.dir + L"\\Local", p.dir + L"\\Roaming", p.dir + L"\\Profile"};
        makeRoots(roots);
        std::vector<EnvOp> env = envFor(s, p, roots, L"");
        // Added after envFor's own LOCALAPPDATA for the same name, with an empty value.
        env.push_back({true, L"LOCALAPPDATA", L""});
        std::vector<wstring> before = snapshot(p.dir);
        Seen seen = run({{s.setup}, env, p.cwd, {{0, IDOK}}, reportAs(p, L"setup"), kRunMs, nullptr});
        endsWell(L"no-user-folder.ends", seen);
        boxCount(L"no-user-folder.boxes", seen, 1);
        boxIs(L"no-user-folder.box", seen, 0, expected::noUserFolderBox, widen(expected::noUserFolderBox.text));
        std::vector<wstring> after = snapshot(p.dir);
        verdict(L"no-user-folder.nothing-made", before == after && seen.processes.size() == 1 && !readEntry().exists,
                L"no file, no entry, nothing started",
                std::to_wstring(after.size() - std::min(after.size(), before.size())) + L" new path(s), " +
                    std::to_wstring(seen.processes.size()) + L" process(es)");
    }
    progress(L"failures: Chrome missing");
    {
        Place p = place(s, L"no-chrome");
        Roots roots{p.dir + L"\\Local", p.dir + L"\\Roaming", p.dir + L"\\Profile"};
        makeRoots(roots);
        std::vector<EnvOp> env = envFor(s, p, roots, L"");
        // No Chrome where the launcher looks, whatever this machine has.
        env.push_back({true, L"PROGRAMFILES", p.pf});
        env.push_back({true, L"PROGRAMFILES(X86)", p.pf86});
        std::vector<wstring> before = snapshot(p.dir);
        // The launcher runs straight from the payload, with nothing installed.
        wstring launcher = s.payload + L"\\" + widen(expected::carried[0]);
        Seen seen = run({{launcher}, env, p.cwd, {{0, IDOK}}, reportAs(p, L"launcher"), kRunMs, nullptr});
        endsWell(L"no-chrome.ends", seen);
        boxCount(L"no-chrome.boxes", seen, 1);
        boxIs(L"no-chrome.box", seen, 0, expected::chromeMissingBox, widen(expected::chromeMissingBox.text));
        verdict(L"no-chrome.nothing-made", snapshot(p.dir) == before && seen.processes.size() == 1,
                L"no data folder, nothing started", std::to_wstring(seen.processes.size()) + L" process(es)");
    }
    progress(L"failures: a file standing at installDir");
    {
        Place p = place(s, L"file-at-install-dir");
        Roots roots{p.dir + L"\\Local", p.dir + L"\\Roaming", p.dir + L"\\Profile"};
        makeRoots(roots);
        wstring installDir = at(expected::installDir, roots);
        makeDirs(folderOf(installDir));
        // A file takes the install folder's name, so the setup cannot make the folder there.
        writeBytes(installDir, "not a folder");
        Seen seen =
            run({{s.setup}, envFor(s, p, roots, L""), p.cwd, {{0, IDOK}}, reportAs(p, L"setup"), kRunMs, nullptr});
        endsWell(L"file-at-install-dir.ends", seen);
        boxCount(L"file-at-install-dir.boxes", seen, 1);
        boxIs(L"file-at-install-dir.box", seen, 0, expected::mkdirFailedBox,
              fill(widen(expected::mkdirFailed), {installDir, describe(ERROR_PATH_NOT_FOUND)}));
        std::string left;
        readBytes(installDir, &left);
        verdict(L"file-at-install-dir.untouched",
                left == "not a folder" && seen.named(widen(expected::carried[0])).empty() && !readEntry().exists,
                L"the file as it was, no launcher, no entry",
                left == "not a folder" ? L"something else happened" : L"the file changed");
    }
}
