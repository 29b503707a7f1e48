/*
 * Checks the text building behind scripts and error messages: filling %s placeholders with escaped
 * values, doubling each single-quote character for a PowerShell quoted string, a Str appending
 * from its own buffer, view comparison, decimal printing, and the message made for a failed call
 * through the fake system.
 */
#include <gtest/gtest.h>

#include "describe.h"
#include "error.h"
#include "fake_system.h"
#include "powershell.h"
#include "testing.h"

namespace {

TEST(FillScript, Placeholders) {
    EXPECT_EQ(s(fillScript("a %s b %s c", {"1", "2"})), "a 1 b 2 c");
    EXPECT_EQ(s(fillScript("%s%s", {"%s", "x"})), "%sx") << "a value holding %s stays as it is";
    EXPECT_EQ(s(fillScript("100% %d %s", {"v"})), "100% %d v") << "other percent signs untouched";
    EXPECT_EQ(s(fillScript("%s and %s", {"one"})), "one and %s") << "placeholder without a value";
    EXPECT_EQ(s(fillScript("end %", {"v"})), "end %") << "lone percent at the end";
    EXPECT_EQ(s(fillScript(Sv("end %s", 5), {"v"})), "end %") << "the template ends where its view does";
    EXPECT_EQ(s(fillScript("'%s'", {"$env:x `n %PATH%"})), "'$env:x `n %PATH%'") << "nothing else is escaped";
    // The apostrophe and U+2019 both come out doubled, as in psEsc's table below, while the quotes
    // around each placeholder are template text and are left alone.
    EXPECT_EQ(s(fillScript("'%s' '%s'", {"it's", "jo\xe2\x80\x99o"})), "'it''s' 'jo\xe2\x80\x99\xe2\x80\x99o'")
        << "values go in escaped";
}

// Starts the output with an opening quote so that psEsc is seen appending after text already
// there; the expected results therefore carry the same leading quote.
std::string esc(const std::string& text) {
    Str out("'");
    psEsc(out, sv(text));
    return s(out);
}

// U+2017 and U+201C share the lead bytes E2 80 with the quotes and differ only in the last byte,
// so they sit at both edges of the doubled range.
TEST(PsEsc, EveryQuoteCharacterTwiceAndNothingElse) {
    const struct {
        const char* what;
        std::string in, out;
    } table[] = {
        // clang-format off
        {"apostrophe U+0027", "a'b", "a''b"},
        {"left single quote U+2018", "a\xe2\x80\x98" "b", "a\xe2\x80\x98\xe2\x80\x98" "b"},
        {"right single quote U+2019", "a\xe2\x80\x99" "b", "a\xe2\x80\x99\xe2\x80\x99" "b"},
        {"low single quote U+201A", "a\xe2\x80\x9a" "b", "a\xe2\x80\x9a\xe2\x80\x9a" "b"},
        {"reversed single quote U+201B", "a\xe2\x80\x9b" "b", "a\xe2\x80\x9b\xe2\x80\x9b" "b"},
        {"double low line U+2017, the neighbour below", "a\xe2\x80\x97" "b", "a\xe2\x80\x97" "b"},
        {"left double quote U+201C, the neighbour above", "a\xe2\x80\x9c" "b", "a\xe2\x80\x9c" "b"},
        {"double quote and script characters", "\"$`;%s", "\"$`;%s"},
        {"a run of quotes, each doubled", "''\xe2\x80\x99", "''''\xe2\x80\x99\xe2\x80\x99"},
        {"a cut sequence is copied as it is", "a\xe2\x80", "a\xe2\x80"},
        {"empty", "", ""},
        // clang-format on
    };
    for (const auto& c : table) EXPECT_EQ(esc(c.in), "'" + c.out) << c.what;
}

TEST(StrAdd, AppendsFromItsOwnBuffer) {
    // The text handed to add() is its own view, which the append itself
    // changes and may move; 12 bytes, so that a copy of the grown length
    // would run past the new block.
    Str t("abcdefghijkl");
    std::string want = "abcdefghijkl";
    // The lengths run 24, 48, 96, 192 and 384 over the five passes, so the buffer is regrown while
    // it is also the source.
    for (int i = 0; i < 5; i++) {
        t.add(t);
        want += want;
        EXPECT_EQ(s(t), want) << i;
        EXPECT_EQ(t.cString()[t.size()], 0) << "still followed by a NUL";
    }
    Str u("xyz");
    u.add(Sv(u.cString() + 1, 2));  // a part of itself
    EXPECT_EQ(s(u), "xyzyz");
}

TEST(Sv, EqualAndCString) {
    const struct {
        Sv a, b;
        bool equal = false;
        const char* why = "";
    } cases[] = {
        {"", "", true, "both empty"},
        {"abc", "abc", true, "same bytes"},
        {"abc", "abd", false, "the last byte differs"},
        {"abc", "xbc", false, "the first byte differs"},
        {"ab", "abc", false, "a prefix is shorter"},
        {Sv("a\0b", 3), Sv("a\0c", 3), false, "bytes after a NUL count"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.eq(c.b), c.equal) << c.why;
        EXPECT_EQ(c.b.eq(c.a), c.equal) << c.why << " (swapped)";
    }
    // A null pointer gives an empty view rather than being read.
    EXPECT_EQ(Sv::ofCString("open").n, 4u);
    EXPECT_EQ(Sv::ofCString("").n, 0u);
    EXPECT_EQ(Sv::ofCString(nullptr).n, 0u) << "no text at all";
}

TEST(Decimal, Digits) {
    EXPECT_EQ(s(decimal(0)), "0");
    EXPECT_EQ(s(decimal(3)), "3");
    EXPECT_EQ(s(decimal(4294967295u)), "4294967295");
}

TEST(ErrorText, Format) {
    fakeStart();
    // The fake message carries a trailing CRLF; errorText gives the op, a space, the path, a colon
    // and a space, then the description with the CRLF dropped.
    fake.messages[{3, languageUsEnglish}] = u"description of 3\r\n";
    Error e = fail("mkdir", "C:\\Users\\ana\\x", 3);
    EXPECT_TRUE(bool(e));
    EXPECT_EQ(s(errorText(e)), "mkdir C:\\Users\\ana\\x: description of 3");
    EXPECT_FALSE(bool(Error()));
}

}  // namespace
