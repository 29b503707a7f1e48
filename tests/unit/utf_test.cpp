#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing.h"
#include "utf.h"

namespace {

// The units with the terminator, which must be there.
std::vector<char16_t> units(const U16& u) { return std::vector<char16_t>(u.ptr(), u.ptr() + u.size() + 1); }

struct Case {
    std::string in;
    std::vector<char16_t> out;  // without the terminator
    const char* why;
};

TEST(Utf16, Conversion) {
    const Case cases[] = {
        // clang-format off
        {"", {}, "empty text gives the terminator alone"},
        {"abc", {'a', 'b', 'c'}, "ASCII"},
        {"\xc3\xa3", {0xE3}, "two bytes: a with tilde"},
        {"\xe2\x80\x99", {0x2019}, "three bytes"},
        {"\xf0\x9f\x98\x80", {0xD83D, 0xDE00}, "four bytes become a surrogate pair"},
        {"\xf4\x8f\xbf\xbf", {0xDBFF, 0xDFFF}, "highest code point"},
        {"\xed\xa0\x80", {0xD800}, "encoded lone high surrogate"},
        {"\xed\xbf\xbf", {0xDFFF}, "encoded lone low surrogate"},
        {"\xed\x9f\xbf", {0xD7FF}, "just below the surrogates"},
        {"\xe2\x82", {0xFFFD, 0xFFFD}, "truncated three-byte sequence: one U+FFFD per byte"},
        {"\xe2\x82" "A", {0xFFFD, 0xFFFD, 'A'}, "truncated sequence before ASCII"},
        {"\xc0\xaf", {0xFFFD, 0xFFFD}, "overlong two bytes"},
        {"\xe0\x80\xaf", {0xFFFD, 0xFFFD, 0xFFFD}, "overlong three bytes"},
        {"\xf0\x80\x80\xaf", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "overlong four bytes"},
        {"\xf4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "above U+10FFFF"},
        {"\x80x\xbf", {0xFFFD, 'x', 0xFFFD}, "stray continuation bytes"},
        {"\xff\xfe", {0xFFFD, 0xFFFD}, "bytes that never start a sequence"},
        {"\xf5\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "F5 leads four bytes past U+10FFFF"},
        {"\xf7\xbf\xbf\xbf", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "so does F7"},
        {"\xf8\x88\x80\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "no five-byte form"},
        {"\xf8\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}, "F8 leads nothing, not even four bytes read as U+10000"},
        {"\xdf\xbf\xe0\xa0\x80", {0x7FF, 0x800}, "the last two-byte and the first three-byte code point"},
        {"\xef\xbf\xbf\xf0\x90\x80\x80", {0xFFFF, 0xD800, 0xDC00}, "the last three-byte and the first four-byte one"},
        {"N\xc3\xa3o\n\nx", {'N', 0xE3, 'o', '\n', '\n', 'x'}, "line feeds stay single units"},
        // clang-format on
    };
    for (const Case& c : cases) {
        U16 u = toUtf16(sv(c.in));
        ASSERT_TRUE(u.ok()) << c.why;
        // The size too: units() reads size() units and the terminator after them.
        std::vector<char16_t> want = c.out;
        want.push_back(0);
        EXPECT_EQ(units(u), want) << c.why;
    }
}

// A block of n units to be filled (a read from the system), with room for its terminator.
TEST(Utf16, BlockOfUnits) {
    for (size_t n : {0, 1, 256}) {
        U16 u(n);
        EXPECT_EQ(u.size(), n);
        for (size_t i = 0; i < n; i++) u.data()[i] = u'x';
        EXPECT_EQ(u.ptr()[n], 0) << n;
    }
}

TEST(Utf16, NulByteFails) {
    for (const std::string& in : {std::string("\0", 1), std::string("ab\0", 3), std::string("a\0b", 3)}) {
        EXPECT_FALSE(toUtf16(sv(in)).ok());
    }
}

TEST(Utf16, RoundTripThroughUtf8) {
    // Everything Windows may hand over, lone surrogates included, comes back unit for unit.
    const std::vector<char16_t> inputs[] = {
        // clang-format off
        {'a', 0xE3, 0x2019, 0xD83D, 0xDE00},
        {0xD800},
        {0xDC00, 'x'},
        {0xD800, 0xD800, 0xDC00},
        {},
        // clang-format on
    };
    for (const auto& in : inputs) {
        Str u8 = fromUtf16(in.data(), in.size());
        U16 back = toUtf16(u8);
        ASSERT_TRUE(back.ok());
        std::vector<char16_t> want = in;
        want.push_back(0);
        EXPECT_EQ(units(back), want);
    }
    EXPECT_EQ(s(fromUtf16(u"Instala\u00e7\u00e3o", 10)), "Instala\xc3\xa7\xc3\xa3o");
    // Each length's first and last code point, lead byte and all.
    EXPECT_EQ(s(fromUtf16(u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF", 9)),
              "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf");
}

TEST(Utf16, AppendsAfterWhatTheTextHolds) {
    // Past a block's first 16 bytes, so that the text moves while it grows.
    Str out("open C:\\x: ");
    const std::u16string more = u"N\u00e3o \U0001F600\xD800.";
    addUtf16(out, more.data(), more.size());
    EXPECT_EQ(s(out), "open C:\\x: N\xc3\xa3o \xf0\x9f\x98\x80\xed\xa0\x80.");
    EXPECT_EQ(out.cString()[out.size()], 0) << "still followed by a NUL";
    addUtf16(out, u"", 0);
    EXPECT_EQ(s(out), "open C:\\x: N\xc3\xa3o \xf0\x9f\x98\x80\xed\xa0\x80.") << "no units add nothing";
}

}  // namespace
