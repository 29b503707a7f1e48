#include <gtest/gtest.h>

#include "lowercase.h"
#include "testing.h"

namespace {

struct CharCase {
    uint32_t in;
    uint32_t out;
    const char* why;
};

TEST(LowerChar, Table) {
    const CharCase cases[] = {
        // clang-format off
        {'A', 'a', "first ASCII capital"},
        {'Z', 'z', "last ASCII capital"},
        {'@', '@', "just before A"},
        {'[', '[', "just after Z"},
        {'a', 'a', "already lower"},
        {0, 0, "NUL"},
        {0xC3, 0xE3, "A with tilde"},
        {0xD7, 0xD7, "multiplication sign inside the Latin-1 capitals"},
        {0xDE, 0xFE, "thorn, last of the Latin-1 run"},
        {0xDF, 0xDF, "sharp s has no simple lower-case mapping of its own"},
        {0x100, 0x101, "first of an every-other-code-point run"},
        {0x101, 0x101, "the lower partner inside that run"},
        {0x12E, 0x12F, "last of that run"},
        {0x130, 0x69, "capital I with dot above"},
        {0x131, 0x131, "dotless i"},
        {0x178, 0xFF, "Y with diaeresis maps below itself"},
        {0x1C4, 0x1C6, "capital DZ with caron"},
        {0x1C5, 0x1C6, "title-case Dz with caron"},
        {0x3A3, 0x3C3, "capital sigma: the simple mapping, not the final form"},
        {0x410, 0x430, "Cyrillic A"},
        {0x13A0, 0xAB70, "Cherokee A: the largest positive delta"},
        {0x13F0, 0x13F8, "Cherokee small-letter block"},
        {0x1C90, 0x10D0, "Georgian Mtavruli: a large negative delta"},
        {0x1E9E, 0xDF, "capital sharp s"},
        {0x2126, 0x3C9, "ohm sign"},
        {0x212A, 0x6B, "Kelvin sign"},
        {0x212B, 0xE5, "angstrom sign"},
        {0xA7AB, 0x25C, "reversed open E: the most negative delta"},
        {0xA7C5, 0x282, "S with hook"},
        {0xFF21, 0xFF41, "fullwidth A"},
        {0x10400, 0x10428, "Deseret long I, above U+FFFF"},
        {0x10427, 0x1044F, "last Deseret capital"},
        {0x10428, 0x10428, "Deseret small letter"},
        {0x1E900, 0x1E922, "Adlam capital alif"},
        {0x1E921, 0x1E943, "last capital in the data"},
        {0x1E922, 0x1E922, "Adlam small letter"},
        {0x4E2D, 0x4E2D, "ideograph"},
        {0x10FFFF, 0x10FFFF, "highest code point"},
        {0x110000, 0x110000, "beyond the code points"},
        {0xFFFFFFFF, 0xFFFFFFFF, "largest value"},
        // clang-format on
    };
    for (const CharCase& c : cases) EXPECT_EQ(lowerChar(c.in), c.out) << std::hex << c.in << ": " << c.why;
}

// Every mapped run maps to itself plus one delta; the next unmapped code point must not be touched.
TEST(LowerChar, RunEdges) {
    for (uint32_t cp = 'A'; cp <= 'Z'; cp++) EXPECT_EQ(lowerChar(cp), cp + 32) << cp;
    for (uint32_t cp = 0x100; cp <= 0x12F; cp++) EXPECT_EQ(lowerChar(cp), cp % 2 ? cp : cp + 1) << std::hex << cp;
    for (uint32_t cp = 0x10400; cp <= 0x10427; cp++) EXPECT_EQ(lowerChar(cp), cp + 40) << std::hex << cp;
    EXPECT_EQ(lowerChar(0x13F6), 0x13F6u) << "after the Cherokee small-letter block";
}

struct TextCase {
    std::string in;
    std::string out;
    const char* why;
};

TEST(LowerCase, Texts) {
    const TextCase cases[] = {
        // clang-format off
        {"", "", "empty"},
        {"C:\\Program Files\\Google\\Chrome.EXE", "c:\\program files\\google\\chrome.exe", "ASCII path"},
        {"\xc3\x83", "\xc3\xa3", "A with tilde"},
        {"\xc3\x80\xc3\x89\xc3\x8e\xc3\x95\xc3\x9c", "\xc3\xa0\xc3\xa9\xc3\xae\xc3\xb5\xc3\xbc", "Latin-1 capitals"},
        {"x\xc4\xb0y", "xiy", "capital I with dot above shrinks to one byte"},
        {"\xe2\x84\xaa", "k", "Kelvin sign: three bytes to one"},
        {"\xe1\xba\x9e", "\xc3\x9f", "capital sharp s: three bytes to two"},
        {"\xf0\x90\x90\x80", "\xf0\x90\x90\xa8", "Deseret, four bytes"},
        {"\xe1\xb8\x80\xe1\x8e\xa0", "\xe1\xb8\x81\xea\xad\xb0", "three bytes to three: A with ring below, Cherokee A"},
        {"\xce\xa3\xce\x91\xce\xa3", "\xcf\x83\xce\xb1\xcf\x83", "Greek sigma stays simple"},
        {"\xd0\x9f\xd0\xa0\xd0\x98", "\xd0\xbf\xd1\x80\xd0\xb8", "Cyrillic"},
        {"\xc3\x9f\xc3\xa4\xe4\xb8\xad\xe2\x82\xac", "\xc3\x9f\xc3\xa4\xe4\xb8\xad\xe2\x82\xac",
         "characters without a mapping"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "emoji"},
        {"\xff" "A\xfe", "\xff" "a\xfe", "bytes that never start a sequence"},
        {"A\x80" "B", "a\x80" "b", "stray continuation byte"},
        {"\x90\x80", "\x90\x80", "two continuation bytes do not make a character"},
        {"\xc3", "\xc3", "truncated at the end"},
        {"\xc3" "A", "\xc3" "a", "lead byte without its continuation"},
        {"\xe2\x84", "\xe2\x84", "truncated three-byte sequence"},
        {"\xc1\x81", "\xc1\x81", "overlong A is not lower-cased"},
        {"\xe0\x81\x81", "\xe0\x81\x81", "overlong three bytes"},
        {"\xf0\x80\x81\x81", "\xf0\x80\x81\x81", "overlong four bytes"},
        {"\xe0\x90\x90", "\xe0\x90\x90", "overlong Cyrillic A: three bytes for a two-byte character"},
        {"\xe0\x9f\xbf", "\xe0\x9f\xbf", "overlong U+07FF, just below the three-byte range"},
        {"\xf0\x81\xba\x9e", "\xf0\x81\xba\x9e", "overlong capital sharp s: four bytes for a three-byte character"},
        {"\xed\xa0\x80" "A", "\xed\xa0\x80" "a", "encoded lone surrogate"},
        {"\xf4\x90\x80\x80", "\xf4\x90\x80\x80", "above U+10FFFF"},
        {std::string("A\0B", 3), std::string("a\0b", 3), "NUL inside"},
        // clang-format on
    };
    for (const TextCase& c : cases) EXPECT_EQ(s(lowerCase(sv(c.in))), c.out) << c.why;
}

}  // namespace
