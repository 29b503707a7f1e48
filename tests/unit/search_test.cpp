/*
 * Tests findProgram against a fake system rebuilt for each case from environment variables,
 * folders, files and links. Outcome cases check either the path found or, on failure, an "exec"
 * error carrying the name and code 2, with *out left as it was. Probe cases read the candidates
 * tried from fake.ownCalls, and one test reads fake.sameFileCalls to see which matches were
 * compared. The last test measures the bytes handed out during a search of the longest PATH and
 * PATHEXT.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_system.h"
#include "native_memory.h"
#include "search.h"
#include "testing.h"

namespace {

const int folder = 0;     // identity that makes a node a folder
const int dangling = -1;  // identity that makes a node a link to nothing

// Two nodes with the same identity count as the same file in the search's comparisons, and
// different numbers as different files: the cases with identities 1 and 1 pass where 1 and 2 fail.
struct Node {
    const char* path;
    int identity;
    const char* linkTo = nullptr;  // set: a symbolic link to that path, whatever the identity
};

struct Case {
    const char* why;
    std::vector<FakeVar> env;
    std::vector<Node> nodes;
    const char* name;
    const char* want;  // null: the search must fail
};

// Turns the nodes into the fake's lists. linkTo is checked first, so it wins over any identity; a
// dangling node becomes a link to "C:\gone", which no case creates, so it leads nowhere.
void setUp(const Case& c) {
    FakeSetup setup{c.env, {}, {}, {}};
    for (const Node& n : c.nodes) {
        if (n.linkTo)
            setup.links.push_back({n.path, n.linkTo});
        else if (n.identity == folder)
            setup.folders.push_back(n.path);
        else if (n.identity == dangling)
            setup.links.push_back({n.path, "C:\\gone"});
        else
            setup.files.push_back({n.path, n.identity});
    }
    fakeStart(setup);
}

void expectOutcome(const Case& c) {
    setUp(c);
    // Starts as "untouched" so the failure branch can tell whether findProgram wrote to out.
    Str out(Sv("untouched"));
    Error e = findProgram(Sv::ofCString(c.name), &out);
    if (c.want) {
        EXPECT_FALSE(bool(e)) << c.why;
        EXPECT_EQ(s(out), c.want) << c.why;
        return;
    }
    // ASSERT rather than EXPECT, because the lines after it read e's fields and a null e would
    // crash.
    ASSERT_TRUE(bool(e)) << c.why << ": found " << s(out);
    EXPECT_STREQ(e->op, "exec") << c.why;
    EXPECT_EQ(s(e->path), c.name) << c.why;
    // Every failure case expects this one code, whether nothing was found or a remembered match
    // differed from a later one.
    EXPECT_EQ(e->code, 2u) << c.why;
    EXPECT_EQ(s(out), "untouched") << c.why << ": *out is left alone on failure";
}

// The outcome table: what the first match of each folder leads to.
TEST(FindProgram, OutcomeTable) {
    // The rule the rows show: a match in an absolute PATH entry is the result unless an earlier
    // match, in the current folder or through a relative entry, was remembered. In that case each
    // later match must be the same file, or the search fails, and running out of PATH with a match
    // remembered fails too. Example: PATH "bin;C:\Tools" with bin\reg.exe as 3 and
    // C:\Tools\reg.exe as 4 fails. In the last row the variable keeps the current folder out, yet
    // "." still names it as a relative entry: reg.exe (1) is remembered, and C:\bin\reg.exe (2)
    // then fails.
    const Case cases[] = {
        // clang-format off
        {"absolute PATH match, nothing remembered: the result",
         {{"PATH", "C:\\Windows"}}, {{"C:\\Windows\\reg.exe", 1}}, "reg.exe", "C:\\Windows\\reg.exe"},
        {"nothing anywhere: not found",
         {{"PATH", "C:\\Windows;C:\\Tools"}}, {}, "reg.exe", nullptr},
        {"a dangling link is no match: the next folder's file is",
         {{"PATH", "C:\\Windows;C:\\Tools"}}, {{"C:\\Windows\\reg.exe", dangling}, {"C:\\Tools\\reg.exe", 1}},
         "reg.exe", "C:\\Tools\\reg.exe"},
        {"current folder, then the same file through an absolute entry: the PATH path",
         {{"PATH", "C:\\Windows"}}, {{"reg.exe", 1}, {"C:\\Windows\\reg.exe", 1}}, "reg.exe",
         "C:\\Windows\\reg.exe"},
        {"current folder, a symbolic link to the PATH file, which is a file of its own: fails",
         {{"PATH", "C:\\Windows"}}, {{"reg.exe", 0, "C:\\Windows\\reg.exe"}, {"C:\\Windows\\reg.exe", 1}}, "reg.exe",
         nullptr},
        {"current folder, then a different file through an absolute entry: fails",
         {{"PATH", "C:\\Windows"}}, {{"reg.exe", 1}, {"C:\\Windows\\reg.exe", 2}}, "reg.exe", nullptr},
        {"current folder match and PATH exhausted: fails",
         {{"PATH", "C:\\Windows"}}, {{"reg.exe", 1}}, "reg.exe", nullptr},
        {"relative entry remembered, then the same file through an absolute entry",
         {{"PATH", "bin;C:\\Tools"}}, {{"bin\\reg.exe", 3}, {"C:\\Tools\\reg.exe", 3}}, "reg.exe",
         "C:\\Tools\\reg.exe"},
        {"relative entry remembered, then a different file through an absolute entry: fails",
         {{"PATH", "bin;C:\\Tools"}}, {{"bin\\reg.exe", 3}, {"C:\\Tools\\reg.exe", 4}}, "reg.exe", nullptr},
        {"relative entry remembered and PATH exhausted: fails",
         {{"PATH", "bin;C:\\Tools"}}, {{"bin\\reg.exe", 3}}, "reg.exe", nullptr},
        {"current folder, the same file through a relative entry goes on, then absolute",
         {{"PATH", "bin;C:\\Tools"}},
         {{"reg.exe", 5}, {"bin\\reg.exe", 5}, {"C:\\Tools\\reg.exe", 5}}, "reg.exe", "C:\\Tools\\reg.exe"},
        {"current folder, a different file through a relative entry: fails before the absolute one",
         {{"PATH", "bin;C:\\Tools"}},
         {{"reg.exe", 5}, {"bin\\reg.exe", 6}, {"C:\\Tools\\reg.exe", 5}}, "reg.exe", nullptr},
        {"first absolute match wins over later folders",
         {{"PATH", "C:\\A;C:\\B"}}, {{"C:\\A\\reg.exe", 1}, {"C:\\B\\reg.exe", 2}}, "reg.exe", "C:\\A\\reg.exe"},
        {"UNC entry is absolute",
         {{"PATH", "\\\\srv\\share\\bin"}}, {{"\\\\srv\\share\\bin\\reg.exe", 1}}, "reg.exe",
         "\\\\srv\\share\\bin\\reg.exe"},
        {"drive-relative entry is relative: remembered, then exhausted",
         {{"PATH", "C:bin"}}, {{"C:bin\\reg.exe", 1}}, "reg.exe", nullptr},
        {"rooted entry without a drive is relative",
         {{"PATH", "\\bin;C:\\bin"}}, {{"\\bin\\reg.exe", 1}, {"C:\\bin\\reg.exe", 1}}, "reg.exe",
         "C:\\bin\\reg.exe"},
        {"dot entry is relative and names the current folder through PATH",
         {{"PATH", ".;C:\\bin"}, {"NoDefaultCurrentDirectoryInExePath", "1"}},
         {{"reg.exe", 1}, {"C:\\bin\\reg.exe", 2}}, "reg.exe", nullptr},
        // clang-format on
    };
    for (const Case& c : cases) expectOutcome(c);
}

// The variable turns the current folder off merely by being present, even when empty or "0", and
// its name is matched without regard to case. Without PATH nothing is searched, not even the
// current folder.
TEST(FindProgram, CurrentFolderAndEnvironment) {
    const Case cases[] = {
        // clang-format off
        {"NoDefaultCurrentDirectoryInExePath present and empty: the current folder is not tried",
         {{"PATH", "C:\\Windows"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         {{"reg.exe", 1}, {"C:\\Windows\\reg.exe", 2}}, "reg.exe", "C:\\Windows\\reg.exe"},
        {"the variable's name ignores case",
         {{"PATH", "C:\\Windows"}, {"NODEFAULTCURRENTDIRECTORYINEXEPATH", "0"}},
         {{"reg.exe", 1}, {"C:\\Windows\\reg.exe", 2}}, "reg.exe", "C:\\Windows\\reg.exe"},
        {"no PATH at all: not found, even with the program in the current folder",
         {}, {{"reg.exe", 1}}, "reg.exe", nullptr},
        {"PATH of separators only: not found",
         {{"PATH", ";;\"\";"}}, {{"reg.exe", 1}}, "reg.exe", nullptr},
        // clang-format on
    };
    for (const Case& c : cases) expectOutcome(c);
}

// Entries are split on ";" outside quotes. The quotes themselves are dropped wherever they stand,
// and an unclosed one swallows the rest of PATH into one entry.
TEST(FindProgram, PathEntries) {
    const Case cases[] = {
        // clang-format off
        {"quoted entry keeps its ;",
         {{"PATH", "\"C:\\odd;dir\";C:\\Windows"}}, {{"C:\\odd;dir\\reg.exe", 1}, {"C:\\Windows\\reg.exe", 2}},
         "reg.exe", "C:\\odd;dir\\reg.exe"},
        {"quotes in the middle of an entry are removed",
         {{"PATH", "C:\\Pro\"gram Fi\"les\\x"}}, {{"C:\\Program Files\\x\\reg.exe", 1}}, "reg.exe",
         "C:\\Program Files\\x\\reg.exe"},
        {"an unclosed quote runs to the end",
         {{"PATH", "\"C:\\a;C:\\b"}}, {{"C:\\a;C:\\b\\reg.exe", 1}, {"C:\\b\\reg.exe", 2}}, "reg.exe",
         "C:\\a;C:\\b\\reg.exe"},
        // An empty entry taken as a folder would find the relative "reg.exe" and fail the search.
        {"empty entries and an empty quoted entry are skipped",
         {{"PATH", ";;\"\";C:\\Windows;"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         {{"reg.exe", 7}, {"\\reg.exe", 7}, {"C:\\Windows\\reg.exe", 8}}, "reg.exe", "C:\\Windows\\reg.exe"},
        {"entry with a trailing separator",
         {{"PATH", "C:\\Windows\\"}}, {{"C:\\Windows\\reg.exe", 1}}, "reg.exe", "C:\\Windows\\reg.exe"},
        {"entry cleaned by the join",
         {{"PATH", "C:/Windows/./System32/../System32"}}, {{"C:\\Windows\\System32\\reg.exe", 1}}, "reg.exe",
         "C:\\Windows\\System32\\reg.exe"},
        // clang-format on
    };
    for (const Case& c : cases) expectOutcome(c);
}

// A name with a dot is tried as it is and then with each extension added; a name without one gets
// only the extensions. Example: PATHEXT ";EXE;;" yields just ".exe", so for "reg" neither "reg."
// nor "regEXE" is tried and C:\W\reg.exe is found. A folder that matches is passed over, and one
// in the current folder is not remembered.
TEST(FindProgram, ExtensionsAndFolders) {
    const Case cases[] = {
        // clang-format off
        {"name with an extension is tried as it is first",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".EXE"}}, {{"C:\\W\\reg.exe", 1}, {"C:\\W\\reg.exe.exe", 2}}, "reg.exe",
         "C:\\W\\reg.exe"},
        {"name with an extension, then the PATHEXT ones",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".EXE"}}, {{"C:\\W\\reg.exe.exe", 2}}, "reg.exe", "C:\\W\\reg.exe.exe"},
        {"name without an extension is never tried bare",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".EXE"}}, {{"C:\\W\\reg", 1}, {"C:\\W\\reg.exe", 2}}, "reg",
         "C:\\W\\reg.exe"},
        {"name without an extension and no PATHEXT match: not found",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".EXE"}}, {{"C:\\W\\reg", 1}}, "reg", nullptr},
        {"empty PATHEXT gives .com .exe .bat .cmd",
         {{"PATH", "C:\\W"}, {"PATHEXT", ""}}, {{"C:\\W\\reg.cmd", 1}}, "reg", "C:\\W\\reg.cmd"},
        {"unset PATHEXT is empty too",
         {{"PATH", "C:\\W"}}, {{"C:\\W\\reg.bat", 1}, {"C:\\W\\reg.cmd", 2}}, "reg", "C:\\W\\reg.bat"},
        {"PATHEXT is lower-cased",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".EXE;.Cmd"}}, {{"C:\\W\\reg.EXE", 1}, {"C:\\W\\reg.cmd", 2}}, "reg",
         "C:\\W\\reg.cmd"},
        {"PATHEXT items get a dot where missing, empty items dropped",
         {{"PATH", "C:\\W"}, {"PATHEXT", ";EXE;;"}}, {{"C:\\W\\reg.", 3}, {"C:\\W\\regEXE", 1}, {"C:\\W\\reg.exe", 2}}, "reg",
         "C:\\W\\reg.exe"},
        {"PATHEXT of separators only has no extension: only the bare name",
         {{"PATH", "C:\\W"}, {"PATHEXT", ";"}}, {{"C:\\W\\reg.tool", 1}, {"C:\\W\\reg.tool.exe", 2}}, "reg.tool",
         "C:\\W\\reg.tool"},
        {"PATHEXT of separators only and no extension in the name: nothing tried",
         {{"PATH", "C:\\W"}, {"PATHEXT", ";"}}, {{"C:\\W\\reg", 1}, {"C:\\W\\reg.exe", 2}}, "reg", nullptr},
        {"extension order follows PATHEXT",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".CMD;.EXE"}}, {{"C:\\W\\reg.exe", 1}, {"C:\\W\\reg.cmd", 2}}, "reg",
         "C:\\W\\reg.cmd"},
        {"a folder named like the program is skipped in favour of the next folder",
         {{"PATH", "C:\\A;C:\\B"}}, {{"C:\\A\\reg.exe", folder}, {"C:\\B\\reg.exe", 1}}, "reg.exe",
         "C:\\B\\reg.exe"},
        {"a folder match is skipped within one folder too",
         {{"PATH", "C:\\A"}}, {{"C:\\A\\reg.com", folder}, {"C:\\A\\reg.exe", 1}}, "reg", "C:\\A\\reg.exe"},
        {"a folder in the current folder is not remembered",
         {{"PATH", "C:\\A"}}, {{"reg.exe", folder}, {"C:\\A\\reg.exe", 1}}, "reg.exe", "C:\\A\\reg.exe"},
        // The first match decides: .\reg.com is remembered, not .\reg.exe.
        {"first match of the current folder is the one compared",
         {{"PATH", "C:\\W"}},
         {{"reg.com", 5}, {"reg.exe", 6}, {"C:\\W\\reg.com", 5}, {"C:\\W\\reg.exe", 6}}, "reg",
         "C:\\W\\reg.com"},
        {"first match of the current folder, a different file in PATH: fails",
         {{"PATH", "C:\\W"}}, {{"reg.com", 5}, {"reg.exe", 6}, {"C:\\W\\reg.exe", 6}}, "reg", nullptr},
        {"a dot in a folder-free name counts as an extension",
         {{"PATH", "C:\\W"}, {"PATHEXT", ".EXE"}}, {{"C:\\W\\my.tool", 1}}, "my.tool", "C:\\W\\my.tool"},
        // clang-format on
    };
    for (const Case& c : cases) expectOutcome(c);
}

// probes is the exact sequence expected in fake.ownCalls.
struct ProbeCase {
    const char* why;
    std::vector<FakeVar> env;
    const char* name;
    std::vector<std::string> probes;
};

// The exact candidates and their order, when nothing exists.
TEST(FindProgram, ProbeOrder) {
    // Relative entries are joined as written, so "bin" gives "bin\reg.com". PATHEXT ";.EXE;;CMD;"
    // gives ".exe" and then ".cmd".
    const ProbeCase cases[] = {
        // clang-format off
        {"current folder first, as the bare name, then each entry; default extensions",
         {{"PATH", "C:\\A;bin"}},
         "reg",
         {"reg.com", "reg.exe", "reg.bat", "reg.cmd", "C:\\A\\reg.com", "C:\\A\\reg.exe",
          "C:\\A\\reg.bat", "C:\\A\\reg.cmd", "bin\\reg.com", "bin\\reg.exe", "bin\\reg.bat", "bin\\reg.cmd"}},
        {"name with an extension first, PATHEXT lower-cased",
         {{"PATH", "C:\\A"}, {"PATHEXT", ";.EXE;;CMD;"}},
         "reg.exe",
         {"reg.exe", "reg.exe.exe", "reg.exe.cmd", "C:\\A\\reg.exe", "C:\\A\\reg.exe.exe",
          "C:\\A\\reg.exe.cmd"}},
        {"without the current folder",
         {{"PATH", "C:\\A"}, {"PATHEXT", ".exe"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         "reg",
         {"C:\\A\\reg.exe"}},
        {"no PATH: no probe at all", {{"PATHEXT", ".exe"}}, "reg", {}},
        {"PATHEXT's first item without its dot",
         {{"PATH", "C:\\A"}, {"PATHEXT", "EXE;.CMD"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         "reg",
         {"C:\\A\\reg.exe", "C:\\A\\reg.cmd"}},
        {"a name whose one dot is its first character has an extension",
         {{"PATH", "C:\\A"}, {"PATHEXT", ".EXE"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         ".cfg",
         {"C:\\A\\.cfg", "C:\\A\\.cfg.exe"}},
        // A and Z, the ends of the upper case, are lowered; their neighbours and the lower case are not.
        {"PATHEXT's letters from A to Z lowered, nothing else",
         {{"PATH", "C:\\A"}, {"PATHEXT", ".AZ;.@[;.az;.`{;.MQ"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         "reg",
         {"C:\\A\\reg.az", "C:\\A\\reg.@[", "C:\\A\\reg.az", "C:\\A\\reg.`{", "C:\\A\\reg.mq"}},
        // clang-format on
    };
    // No file exists, so each search must fail and every candidate shows up in order.
    for (const ProbeCase& c : cases) {
        fakeStart({c.env, {}, {}, {}});
        Str out;
        EXPECT_TRUE(bool(findProgram(Sv::ofCString(c.name), &out))) << c.why;
        EXPECT_EQ(fake.ownCalls, c.probes) << c.why;
    }
}

// Identity is asked of the remembered match and the new one, and only when one is remembered.
TEST(FindProgram, SameFileAskedOfRememberedMatch) {
    // All three reg.exe nodes share identity 1, so the search goes on past bin\reg.exe and ends at
    // the absolute entry's match.
    fakeStart({{{"PATH", "bin;C:\\W"}}, {{"reg.exe", 1}, {"bin\\reg.exe", 1}, {"C:\\W\\reg.exe", 1}}, {}, {}});
    Str out;
    EXPECT_FALSE(bool(findProgram("reg.exe", &out)));
    EXPECT_EQ(s(out), "C:\\W\\reg.exe");
    using Pair = std::pair<std::string, std::string>;
    // The first path is "reg.exe" in both pairs: the current folder's match stays the one
    // remembered, and bin's equal match does not replace it.
    EXPECT_EQ(fake.sameFileCalls, (std::vector<Pair>{{"reg.exe", "bin\\reg.exe"}, {"reg.exe", "C:\\W\\reg.exe"}}));

    // An absolute match with nothing found before it asks no identity at all.
    fakeStart({{{"PATH", "C:\\W"}}, {{"C:\\W\\reg.exe", 1}}, {}, {}});
    EXPECT_FALSE(bool(findProgram("reg.exe", &out)));
    EXPECT_TRUE(fake.sameFileCalls.empty()) << "nothing remembered, nothing to compare";
}

// The longest value an environment variable can hold, in characters.
const size_t longestValue = 32767;

// The probes share one buffer: a search through a PATH and a PATHEXT of the
// longest length, thousands of folders with 32 extensions of a kilobyte each
// (95,000 probes), takes a few times what the two texts take (130 kB). A
// block per probe would add up to some 100 MB here.
TEST(FindProgram, MemoryStaysBoundedWhateverTheEnvironmentHolds) {
    fakeStart();
    fake.record = false;
    std::string path, lastFolder;
    // Each entry "C:\p\NNNNN;" is 11 bytes, since i stays five digits. 2978 entries fill 32758
    // bytes, the next would pass 32767, and the 9 bytes left are padded below.
    for (int i = 10000; path.size() + 11 <= longestValue; i++) {
        lastFolder = "C:\\p\\" + std::to_string(i);
        path += lastFolder + ";";
    }
    path.resize(longestValue, ';');  // empty entries, skipped
    std::string pathext, lastExt;
    // Each extension is a dot and 1000 letters, 1002 bytes with its ";", so 32 of them take 32064
    // bytes. i % 26 repeats the letters a to f for the last six.
    for (int i = 0; i < 32; i++) {
        lastExt = "." + std::string(1000, char('a' + i % 26));
        pathext += lastExt + ";";
    }
    pathext.resize(longestValue, ';');
    fakeSetEnv("PATH", path);
    fakeSetEnv("PATHEXT", pathext);
    // Found at the very last probe, so every other one was made.
    std::string want = lastFolder + "\\reg" + lastExt;
    fakeAddFile(want, 1);

    size_t before = memHandedOut();
    Str out;
    // "reg" has no dot, so it is never tried bare and every probe carries an extension.
    EXPECT_FALSE(bool(findProgram("reg", &out)));
    // The difference counts only what was handed out during this search; the bound is 1 << 20
    // bytes, 1 MiB.
    size_t used = memHandedOut() - before;
    EXPECT_EQ(s(out), want);
    EXPECT_LT(used, size_t(1) << 20) << "bytes handed out during the search";
}

}  // namespace
