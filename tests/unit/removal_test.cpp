/*
 * Checks removalFolder against a table of LOCALAPPDATA values, each paired with the expected
 * result and a reason printed on failure. An absolute value, whether on a drive or a share, comes
 * back as given when it fits in 258 UTF-16 units. A value that is empty or relative comes back
 * empty, and one that is too long falls back to its root.
 */
#include <gtest/gtest.h>

#include <string>

#include "removal.h"
#include "testing.h"

namespace {

// Builds n copies of unit; unit may be a multi-byte UTF-8 sequence, so the cases can make the byte
// length and the UTF-16 length of a value differ.
std::string times(const std::string& unit, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; i++) out += unit;
    return out;
}

struct Case {
    std::string localAppData;
    std::string want;
    const char* why;
};

// A process's current folder holds at most 258 UTF-16 units: "C:\" and 255
// more is the longest LOCALAPPDATA kept whole.
TEST(RemovalFolder, Table) {
    // Worked lengths, from the cases' own texts: "C:\" plus 255 two-byte characters is 3 + 510 =
    // 513 bytes but 258 units, so it is kept; 127 characters beyond the BMP plus "a" is 3 + 254 +
    // 1 = 258 units, kept, while 128 of them is 259 and falls back to "C:\".
    const Case cases[] = {
        {"C:\\Users\\ana\\AppData\\Local", "C:\\Users\\ana\\AppData\\Local", "an absolute LOCALAPPDATA itself"},
        {"\\\\server\\share\\ana", "\\\\server\\share\\ana", "a folder on a share is absolute too"},
        {"C:/Users/ana", "C:/Users/ana", "forward separators, as given"},
        {"", "", "no LOCALAPPDATA: the uninstaller's own folder"},
        {"rel\\local", "", "a relative one: the uninstaller's own folder, as the locations are"},
        {"C:rel", "", "drive-relative is relative"},
        {"\\Users\\ana", "", "rooted without a drive is relative"},
        {"C:\\" + times("a", 255), "C:\\" + times("a", 255), "258 units: itself"},
        {"C:\\" + times("a", 256), "C:\\", "259 units: its drive's root"},
        {"C:\\" + times("\xc3\xa3", 255), "C:\\" + times("\xc3\xa3", 255),
         "258 units in 513 bytes: units are counted, not bytes"},
        {"C:\\" + times("\xf0\x9f\x98\x80", 127) + "a", "C:\\" + times("\xf0\x9f\x98\x80", 127) + "a",
         "258 units, two for each character beyond the BMP: itself"},
        {"C:\\" + times("\xf0\x9f\x98\x80", 128), "C:\\", "259 units, two for each character beyond the BMP"},
        {"C:/" + times("a", 256), "C:/", "too long: the root with its separator as written"},
        {"\\\\server\\share\\" + times("a", 250), "\\\\server\\share\\", "too long on a share: the share's root"},
        {"\\\\" + times("s", 200) + "\\" + times("a", 80), "\\\\" + times("s", 200) + "\\" + times("a", 80),
         "a share's root too long: itself, no text past it (the start then refuses it)"},
    };
    for (const Case& c : cases) EXPECT_EQ(s(removalFolder(sv(c.localAppData))), c.want) << c.why;
}

}  // namespace
