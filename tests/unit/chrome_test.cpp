/*
 * Table tests of chromeCandidates and findChrome against the fake system. Each case sets
 * environment variables, files, folders and links with fakeStart. It then checks the candidate
 * paths, the path found, and the status reads made, in order. The cases fix the search order as
 * PROGRAMFILES, PROGRAMFILES(X86), LOCALAPPDATA, then a program search over PATH. They show that
 * findChrome skips repeated candidates, even ones differing in letter case, without testing them,
 * passes over folders and dangling links, and returns the first candidate that exists as a file.
 */
#include <gtest/gtest.h>

#include "chrome.h"
#include "fake_system.h"
#include "testing.h"

namespace {

const char* const tail = "\\Google\\Chrome\\Application\\chrome.exe";

// This is plain concatenation, so expected paths are built from bases without a trailing
// separator.
std::string under(const std::string& base) { return base + tail; }

// Converts the result through s() so that gtest can compare and print it.
std::vector<std::string> list(const Vec<Str>& v) {
    std::vector<std::string> out;
    for (const Str& x : v) out.push_back(s(x));
    return out;
}

struct CandidateCase {
    const char* why;
    std::vector<FakeVar> env;
    std::vector<FakeFile> files;  // files that exist (each its own identity)
    // The expected candidates, in order, with repeats kept.
    std::vector<std::string> want;
};

TEST(ChromeCandidates, Table) {
    // Cases that reach the program search set NoDefaultCurrentDirectoryInExePath, with an empty
    // value, so the search leaves out the current folder. The last case lacks it: the search meets
    // the current folder's chrome.exe first and refuses it, so even C:\Chrome\chrome.exe is not
    // listed.
    const CandidateCase cases[] = {
        // clang-format off
        {"all three variables and the program search, in order",
         {{"PROGRAMFILES", "C:\\Program Files"}, {"PROGRAMFILES(X86)", "C:\\Program Files (x86)"},
          {"LOCALAPPDATA", "C:\\Users\\ana\\AppData\\Local"}, {"PATH", "C:\\Chrome"},
          {"NoDefaultCurrentDirectoryInExePath", ""}},
         {"C:\\Chrome\\chrome.exe"},
         {under("C:\\Program Files"), under("C:\\Program Files (x86)"), under("C:\\Users\\ana\\AppData\\Local"),
          "C:\\Chrome\\chrome.exe"}},
        {"no variables at all: nothing", {}, {}, {}},
        {"empty values are skipped",
         {{"PROGRAMFILES", ""}, {"PROGRAMFILES(X86)", ""}, {"LOCALAPPDATA", "D:\\L"}}, {}, {under("D:\\L")}},
        {"a trailing separator is absorbed by the join",
         {{"PROGRAMFILES", "C:\\Program Files\\"}}, {}, {under("C:\\Program Files")}},
        {"equal values each give an entry; duplicates are findChrome's to skip",
         {{"PROGRAMFILES", "C:\\P"}, {"PROGRAMFILES(X86)", "C:\\P"}}, {}, {under("C:\\P"), under("C:\\P")}},
        {"a failed program search adds nothing",
         {{"PROGRAMFILES", "C:\\P"}, {"PATH", "C:\\Chrome"}}, {}, {under("C:\\P")}},
        {"the program search refuses a copy in the current folder",
         {{"PATH", "C:\\Chrome"}}, {"chrome.exe", "C:\\Chrome\\chrome.exe"}, {}},
        // clang-format on
    };
    for (const CandidateCase& c : cases) {
        // fakeStart takes variables, files, folders and links in that order, as in the other two
        // tables.
        fakeStart({c.env, c.files, {}, {}});
        EXPECT_EQ(list(chromeCandidates()), c.want) << c.why;
    }
    // With no arguments, no variable is set; ownCalls records each status read, so an empty list
    // proves none was made.
    fakeStart();
    chromeCandidates();
    EXPECT_TRUE(fake.ownCalls.empty()) << "no variables: no status call";
}

struct FindCase {
    const char* why;
    std::vector<FakeVar> env;
    std::vector<FakeFile> files;
    std::vector<std::string> folders;
    std::string want;                   // empty: not found
    // For example, the PATH-only case lists C:\Chrome\chrome.exe twice: once for the search's
    // probe, and once for the candidate's own status read.
    std::vector<std::string> statuses;  // status reads, the program search's probes first
};

TEST(FindChrome, Table) {
    // In "two variables with one value", the statuses are C:\P's candidate then C:\L's: the
    // repeated C:\P is dropped before any status call.
    const FindCase cases[] = {
        // clang-format off
        {"no variables at all: not found without a status call", {}, {}, {}, "", {}},
        {"first existing wins; the later one is never tested",
         {{"PROGRAMFILES", "C:\\P"}, {"LOCALAPPDATA", "C:\\L"}},
         {under("C:\\P"), under("C:\\L")}, {}, under("C:\\P"), {under("C:\\P")}},
        {"a missing candidate goes on to the next",
         {{"PROGRAMFILES", "C:\\P"}, {"PROGRAMFILES(X86)", "C:\\X"}, {"LOCALAPPDATA", "C:\\L"}},
         {under("C:\\L")}, {}, under("C:\\L"), {under("C:\\P"), under("C:\\X"), under("C:\\L")}},
        {"two variables with one value: the second is skipped untested",
         {{"PROGRAMFILES", "C:\\P"}, {"PROGRAMFILES(X86)", "C:\\P"}, {"LOCALAPPDATA", "C:\\L"}},
         {under("C:\\L")}, {}, under("C:\\L"), {under("C:\\P"), under("C:\\L")}},
        {"duplicates differing in letter case are skipped untested",
         {{"PROGRAMFILES", "C:\\Program Files"}, {"PROGRAMFILES(X86)", "c:\\PROGRAM FILES"}},
         {"c:\\PROGRAM FILES\\Google\\Chrome\\Application\\chrome.exe"}, {}, "", {under("C:\\Program Files")}},
        {"duplicates differing beyond ASCII case are skipped too",
         {{"PROGRAMFILES", "C:\\\xc3\x83"}, {"PROGRAMFILES(X86)", "C:\\\xc3\xa3"}},
         {under("C:\\\xc3\xa3")}, {}, "", {under("C:\\\xc3\x83")}},
        {"a trailing separator makes no second candidate",
         {{"PROGRAMFILES", "C:\\Program Files\\"}, {"PROGRAMFILES(X86)", "C:\\Program Files"}},
         {}, {}, "", {under("C:\\Program Files")}},
        {"a folder named chrome.exe is passed over",
         {{"PROGRAMFILES", "C:\\P"}, {"LOCALAPPDATA", "C:\\L"}},
         {under("C:\\L")}, {under("C:\\P")}, under("C:\\L"), {under("C:\\P"), under("C:\\L")}},
        {"the returned path keeps its case",
         {{"PROGRAMFILES", "C:\\PROGRAM Files"}},
         {under("C:\\PROGRAM Files")}, {}, under("C:\\PROGRAM Files"), {under("C:\\PROGRAM Files")}},
        {"found through PATH alone: the program search's probe, then the candidate's status",
         {{"PATH", "C:\\Chrome"}, {"NoDefaultCurrentDirectoryInExePath", ""}},
         {"C:\\Chrome\\chrome.exe"}, {}, "C:\\Chrome\\chrome.exe",
         {"C:\\Chrome\\chrome.exe", "C:\\Chrome\\chrome.exe"}},
        {"the PATH result names the PROGRAMFILES candidate in other letters: skipped untested",
         {{"PROGRAMFILES", "C:\\Program Files"}, {"PATH", "c:\\program files\\google\\chrome\\application"},
          {"NoDefaultCurrentDirectoryInExePath", ""}},
         {"c:\\program files\\google\\chrome\\application\\chrome.exe"}, {}, "",
         {"c:\\program files\\google\\chrome\\application\\chrome.exe", under("C:\\Program Files")}},
        // clang-format on
    };
    for (const FindCase& c : cases) {
        // The fake matches file names exactly, letter case included. In the cases differing only
        // by case, the file exists only under the skipped spelling. The empty result therefore
        // shows the repeat was skipped, not tested and missed.
        fakeStart({c.env, c.files, c.folders, {}});
        EXPECT_EQ(s(findChrome()), c.want) << c.why;
        // ownCalls lists each status read, by path, in call order, so comparing it shows which
        // candidates were tested.
        EXPECT_EQ(fake.ownCalls, c.statuses) << c.why;
    }
}

struct LinkCase {
    const char* why;
    // Each link gives where it sits, its target, and a flag set only in the dangling-folder-link
    // case.
    std::vector<FakeLink> links;
    std::vector<FakeFile> files;
    std::vector<std::string> folders;
    std::string want;
};

// Candidates are read through links: only one that leads to a file is Chrome.
TEST(FindChrome, ThroughLinks) {
    // Every link case uses the same two variables, so the candidate under C:\X is the fallback
    // when C:\P's is passed over.
    const std::vector<FakeVar> env = {{"PROGRAMFILES", "C:\\P"}, {"PROGRAMFILES(X86)", "C:\\X"}};
    const LinkCase cases[] = {
        // clang-format off
        {"a dangling chrome.exe link is passed over for the next candidate",
         {{under("C:\\P"), "C:\\Old\\chrome.exe", false}}, {under("C:\\X")}, {}, under("C:\\X")},
        {"a chrome.exe link to a folder is passed over", {{under("C:\\P"), "C:\\D", false}}, {under("C:\\X")},
         {"C:\\D"}, under("C:\\X")},
        {"a dangling folder link named chrome.exe is passed over", {{under("C:\\P"), "C:\\Gone", true}},
         {under("C:\\X")}, {}, under("C:\\X")},
        {"a link to Chrome is Chrome, named by the link", {{under("C:\\P"), "D:\\Chrome\\chrome.exe", false}},
         {"D:\\Chrome\\chrome.exe", under("C:\\X")}, {}, under("C:\\P")},
        {"only dangling links: not found", {{under("C:\\P"), "C:\\Gone", false}, {under("C:\\X"), "C:\\Gone", false}},
         {}, {}, ""},
        // clang-format on
    };
    for (const LinkCase& c : cases) {
        fakeStart({env, c.files, c.folders, c.links});
        // A link leading to a file returns the link's own path, not its target, as the D:\Chrome
        // case checks.
        EXPECT_EQ(s(findChrome()), c.want) << c.why;
    }
}

}  // namespace
