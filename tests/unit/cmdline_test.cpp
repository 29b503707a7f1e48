/*
 * Tests commandLine, which writes a program and its arguments as one Windows command line. Each
 * result is checked by splitting it again with splitCommandLine and comparing the pieces. The
 * program name is written as given, quoted whole only when it has a blank. Arguments are quoted
 * when empty or when they hold a blank or tab, and backslashes are doubled only where a quote
 * follows them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cmdline.h"
#include "testing.h"

namespace {

// The Sv views point into args, which outlives the commandLine call.
std::string line(const std::string& program, const std::vector<std::string>& args) {
    std::vector<Sv> v;
    v.reserve(args.size());
    for (const auto& a : args) v.push_back(sv(a));
    return s(commandLine(sv(program), v.data(), v.size()));
}

struct Case {
    std::string arg;
    std::string written;
    const char* why;
};

// Worked example: "a\\\\\"b" is a, two backslashes, a quote, then b. The two backslashes become
// four, and the quote gets an escaping backslash, giving five backslashes before the quote.
TEST(CommandLine, EachArgumentAsWritten) {
    const Case cases[] = {
        {"", "\"\"", "empty argument"},
        {"plain", "plain", "nothing to quote"},
        {"a b", "\"a b\"", "blank"},
        {"a\tb", "\"a\tb\"", "tab"},
        {"a\"b", "a\\\"b", "quote without blank is escaped, not enclosed"},
        {"a\\b", "a\\b", "backslash not before a quote stays"},
        {"a\\\\\"b", "a\\\\\\\\\\\"b", "run of backslashes doubled before a quote"},
        {"dir\\ x\\", "\"dir\\ x\\\\\"", "trailing backslash doubled before the closing quote"},
        {"C:\\a b\\\\", "\"C:\\a b\\\\\\\\\"", "two trailing backslashes doubled"},
        {"--user-data-dir=C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo\\ChromeProfile",
         "\"--user-data-dir=C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo\\ChromeProfile\"",
         "the profile argument is enclosed whole"},
        {"Jo\xc3\xa3o", "Jo\xc3\xa3o", "non-ASCII unchanged"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line("p", {c.arg}), "p " + c.written) << c.why;
        // Splitting the written line must give back "p" and the argument unchanged.
        EXPECT_EQ(splitCommandLine(line("p", {c.arg})), (std::vector<std::string>{"p", c.arg})) << c.why;
    }
}

TEST(CommandLine, RoundTripThroughTheSplitter) {
    const std::vector<std::string> lists[] = {
        {"add", "HKCU\\Software\\x", "/v", "DisplayName", "/t", "REG_SZ", "/d", "Varno Tavik Varere", "/f"},
        {"", "", ""},
        {"\"", "\\", "\\\"", "\" \"", "a\\\\ \\\\"},
        // A value that tries to close the quotes and start an argument of its own.
        {"x\" --evil \"y", "C:\\p\\\" & calc & \"", "\\\" \\\\\" "},
        {" leading", "trailing ", "\t"},
    };
    for (const auto& args : lists) {
        // The program path has a blank, so argument 0 is quoted in every line too.
        std::vector<std::string> want = {"C:\\Program Files\\x.exe"};
        want.insert(want.end(), args.begin(), args.end());
        EXPECT_EQ(splitCommandLine(line("C:\\Program Files\\x.exe", args)), want);
    }
}

// An argument that is part of a longer text ends where its view does: the blank after it is not its own.
TEST(CommandLine, ArgumentsAsViews) {
    const char text[] = "ab c";
    // The view covers only "ab", so the blank and "c" after it must not reach the line.
    const Sv args[] = {Sv(text, 2)};
    EXPECT_EQ(s(commandLine("p", args, 1)), "p ab");
}

TEST(CommandLine, ProgramName) {
    EXPECT_EQ(line("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe", {}),
              "\"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe\"")
        << "a program path with blanks is enclosed whole";
    EXPECT_EQ(line("C:\\Windows\\reg.exe", {"/f"}), "C:\\Windows\\reg.exe /f") << "no blank, as written";
    // The trailing backslash stays single, since argument 0 is written without escaping and here
    // has no blank to quote.
    EXPECT_EQ(line("C:\\dir\\", {"x"}), "C:\\dir\\ x") << "argument 0 is never escaped";
}

}  // namespace
