#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "path.h"
#include "product.h"
#include "testing.h"
#include "utf.h"

namespace {

struct CleanCase {
    const char* in;
    const char* out;
    const char* why;
};

const CleanCase cleanCases[] = {
    {"C:\\a\\b", "C:\\a\\b", "already clean"},
    {"C:/a/b/", "C:\\a\\b", "forward slashes, trailing separator"},
    {"C:\\\\a\\\\\\b", "C:\\a\\b", "runs of separators"},
    {"C:\\a\\.\\b\\.", "C:\\a\\b", "dot elements"},
    {"C:\\a\\..\\b", "C:\\b", "dot-dot removes the element before"},
    {"C:\\..\\a", "C:\\a", "dot-dot directly after the root is dropped"},
    {"C:\\a\\..\\..\\..\\b", "C:\\b", "never climbs above the root"},
    {"..\\a", "..\\a", "dot-dot stays at the start of a relative path"},
    {"a\\..\\..\\b", "..\\b", "relative path climbs past its start"},
    {"..\\..\\a", "..\\..\\a", "two leading dot-dots"},
    {"a\\b\\..\\..", ".", "relative path that vanishes"},
    {"C:\\", "C:\\", "a root keeps its separator"},
    {"C:\\\\", "C:\\", "doubled root"},
    {"\\", "\\", "rooted without volume"},
    {"C:", "C:", "bare drive stays"},
    {"C:x\\..\\y", "C:y", "drive-relative"},
    {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b", "UNC volume kept"},
    {"//server/share/x/", "\\\\server\\share\\x", "UNC with forward slashes"},
    {"\\\\server\\share\\..", "\\\\server\\share\\", "dot-dot cannot climb out of a share"},
    {"\\\\server\\share", "\\\\server\\share", "bare share"},
    {"a\\..\\c:x", ".\\c:x", "relative result must not turn into a drive path"},
    {"x\\..\\ab:c\\d", ".\\ab:c\\d", "colon in the first element of a relative result"},
    {"ab\\c:d", "ab\\c:d", "colon in a later element is harmless"},
    {"\\..\\a", "\\a", "rooted dot-dot"},
    {"a\\...\\.b\\b.\\..x", "a\\...\\.b\\b.\\..x", "names that only start or end with dots stay"},
    {"..//.\\../a/", "..\\..\\a", "kept dot-dots, separators of both kinds"},
};

TEST(PathClean, Table) {
    for (const CleanCase& c : cleanCases) {
        EXPECT_EQ(s(pathClean(Sv::ofCString(c.in))), c.out) << c.why << ": " << c.in;
        // Cleaning is idempotent.
        EXPECT_EQ(s(pathClean(Sv::ofCString(c.out))), c.out) << c.why << " (again)";
    }
}

TEST(PathJoin, Rules) {
    EXPECT_EQ(s(pathJoin({})), "") << "no elements";
    EXPECT_EQ(s(pathJoin({"", ""})), "") << "only empty elements";
    EXPECT_EQ(s(pathJoin({"", "a", "", "b"})), "a\\b") << "empty elements skipped";
    EXPECT_EQ(s(pathJoin({"C:", "x"})), "C:x") << "bare drive gives drive-relative";
    EXPECT_EQ(s(pathJoin({"C:", "", "x"})), "C:x") << "an empty element after a bare drive changes nothing";
    EXPECT_EQ(s(pathJoin({"C:", "\\x"})), "C:\\x") << "bare drive then rooted element";
    EXPECT_EQ(s(pathJoin({"C:\\", "x"})), "C:\\x") << "root then element";
    EXPECT_EQ(s(pathJoin({"\\", "\\server", "share"})), "\\server\\share")
        << "separators that meet never form a UNC prefix";
    EXPECT_EQ(s(pathJoin({"\\", "\\", "server", "share"})), "\\server\\share")
        << "nor does an element that is one separator";
    EXPECT_EQ(s(pathJoin({"ab:c", "d"})), ".\\ab:c\\d") << "colon element stays relative";
    EXPECT_EQ(s(pathJoin({"a:b", "c"})), "a:b\\c") << "a letter and a colon is a drive";
    EXPECT_EQ(s(pathJoin({"\\\\srv\\sh", "a"})), "\\\\srv\\sh\\a") << "UNC base";
}

struct LocationCase {
    const char* value;
    const char* installDir;
    const char* launcher;
    const char* data;
};

TEST(Locations, FromLocalAppData) {
    const LocationCase cases[] = {
        {"C:\\Users\\ana\\AppData\\Local", "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo",
         "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\Varno Tavik Razazo.exe",
         "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo"},
        {"C:\\Users\\ana\\AppData\\Local\\", "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo",
         "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\Varno Tavik Razazo.exe",
         "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo"},
        {"C:/Users//ana/AppData/Local", "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo",
         "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\Varno Tavik Razazo.exe",
         "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo"},
        {"", "Programs\\Varno Tavik Razazo", "Programs\\Varno Tavik Razazo\\Varno Tavik Razazo.exe",
         "Varno Tavik Razazo"},
        {"C:x", "C:x\\Programs\\Varno Tavik Razazo", "C:x\\Programs\\Varno Tavik Razazo\\Varno Tavik Razazo.exe",
         "C:x\\Varno Tavik Razazo"},
        {"\\", "\\Programs\\Varno Tavik Razazo", "\\Programs\\Varno Tavik Razazo\\Varno Tavik Razazo.exe",
         "\\Varno Tavik Razazo"},
    };
    for (const LocationCase& c : cases) {
        Sv v = Sv::ofCString(c.value);
        EXPECT_EQ(s(installDir(v)), c.installDir) << c.value;
        EXPECT_EQ(s(launcherPath(v)), c.launcher) << c.value;
        EXPECT_EQ(s(dataDir(v)), c.data) << c.value;
    }
    Sv ana = "C:\\Users\\ana\\AppData\\Local";
    EXPECT_EQ(s(iconPath(ana)), "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\varno-tavik.ico");
    EXPECT_EQ(s(uninstallerPath(ana)), "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\Uninstall.exe");
    EXPECT_EQ(s(profileDir(ana)), "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo\\ChromeProfile");
}

// The profile lies in the data folder the uninstaller removes, also where
// LOCALAPPDATA is two separators, which joined at once with both names would
// read as the share \\Varno Tavik Razazo\ChromeProfile.
TEST(Locations, ProfileInsideDataDir) {
    const struct {
        const char* value;
        const char* data;
        const char* profile;
    } cases[] = {
        {"C:\\Users\\ana\\AppData\\Local", "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo",
         "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo\\ChromeProfile"},
        {"", "Varno Tavik Razazo", "Varno Tavik Razazo\\ChromeProfile"},
        {"\\\\", "\\Varno Tavik Razazo", "\\Varno Tavik Razazo\\ChromeProfile"},
        {"//", "\\Varno Tavik Razazo", "\\Varno Tavik Razazo\\ChromeProfile"},
        {"\\\\srv\\sh", "\\\\srv\\sh\\Varno Tavik Razazo", "\\\\srv\\sh\\Varno Tavik Razazo\\ChromeProfile"},
    };
    for (const auto& c : cases) {
        Sv v = Sv::ofCString(c.value);
        EXPECT_EQ(s(dataDir(v)), c.data) << c.value;
        EXPECT_EQ(s(profileDir(v)), c.profile) << c.value;
    }
}

TEST(Locations, ShortcutsAndStartMenu) {
    EXPECT_EQ(s(startMenuShortcutPath("C:\\Users\\ana\\AppData\\Roaming")),
              "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Varno Tavik Varere.lnk");
    EXPECT_EQ(s(startMenuDir("C:\\Users\\ana\\AppData\\Roaming\\")),
              "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(s(desktopShortcutPath("")), "Desktop\\Varno Tavik Varere.lnk") << "USERPROFILE empty";
    EXPECT_EQ(s(desktopShortcutPath("C:\\Users\\ana'b")), "C:\\Users\\ana'b\\Desktop\\Varno Tavik Varere.lnk");
}

// The Start-menu shortcut is its folder joined with the name: that must be
// the one join of APPDATA's elements and the name, whatever APPDATA holds.
TEST(Locations, StartMenuShortcutIsTheFolderAndTheName) {
    for (const char* value : {"C:\\Users\\ana\\AppData\\Roaming", "C:\\Users\\ana\\AppData\\Roaming\\", "", "C:",
                              "C:\\", "\\", "\\\\srv\\sh", "\\\\srv\\sh\\", "..\\x", "C:\\..", "a/b//", "ab:c", "."}) {
        Sv appData = Sv::ofCString(value);
        Str oneJoin = pathJoin({appData, "Microsoft", "Windows", "Start Menu", "Programs", "Varno Tavik Varere.lnk"});
        EXPECT_EQ(s(startMenuShortcutPath(appData)), s(oneJoin)) << value;
    }
}

struct VolumeCase {
    const char* path;
    size_t volume;  // pathVolumeLen
    bool abs;       // pathIsAbs
    const char* why;
};

TEST(PathQueries, VolumeAndAbs) {
    const VolumeCase cases[] = {
        // clang-format off
        {"C:\\x", 2, true, "a drive path"},
        {"C:x", 2, false, "drive-relative"},
        {"C:", 2, false, "a bare drive"},
        {"1:\\x", 0, false, "drive letters are letters"},
        {"\\\\srv\\share\\x", 11, true, "a share path"},
        {"\\\\srv\\share", 11, true, "a share's root"},
        {"//srv/share/x", 11, true, "a share written with forward separators"},
        {"\\\\s\\t", 5, true, "one-letter server and share"},
        {"\\\\srv", 0, false, "a server without a share is no volume"},
        {"\\\\srv\\", 0, false, "an empty share name is no volume"},
        {"\\\\srv\\\\x", 0, false, "an empty share name before a separator"},
        {"\\\\\\x", 0, false, "an empty server name is no volume"},
        {"\\\\\\x\\y", 0, false, "an empty server name before a share"},
        {"\\\\", 0, false, "two separators alone"},
        {"\\x", 0, false, "rooted on the current drive"},
        {"x\\y", 0, false, "relative"},
        // clang-format on
    };
    for (const VolumeCase& c : cases) {
        EXPECT_EQ(pathVolumeLen(Sv::ofCString(c.path)), c.volume) << c.why << ": " << c.path;
        EXPECT_EQ(pathIsAbs(Sv::ofCString(c.path)), c.abs) << c.why << ": " << c.path;
    }
}

TEST(PathQueries, Dir) {
    EXPECT_EQ(s(pathDir("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe")),
              "C:\\Program Files\\Google\\Chrome\\Application");
    EXPECT_EQ(s(pathDir("C:\\chrome.exe")), "C:\\");
    EXPECT_EQ(s(pathDir("chrome.exe")), ".");
    EXPECT_EQ(s(pathDir("C:chrome.exe")), "C:.") << "the current folder of the drive";
}

// head, then as many "a" as make the text `units` UTF-16 units long, then tail.
std::string ofUnits(const std::string& head, size_t units, const std::string& tail = "") {
    size_t fixed = toUtf16(sv(head)).size() + toUtf16(sv(tail)).size();
    return head + std::string(units - fixed, 'a') + tail;
}

// The text a call gets: extendedPath's form, or `written` when it keeps the path as written.
std::string callForm(const std::string& written, const std::string& full, size_t limit) {
    U16 f = toUtf16(sv(full));
    std::vector<char16_t> buf(extendedRoom + f.size() + 1, u'#');
    std::copy(f.ptr(), f.ptr() + f.size() + 1, buf.begin() + extendedRoom);
    U16 plain = toUtf16(sv(written));
    const char16_t* got = callPath(plain.ptr(), buf.data(), f.size(), limit);
    if (got == plain.ptr()) return written;
    EXPECT_EQ(got, buf.data()) << "the extended form lies at the start of buf";
    size_t n = std::char_traits<char16_t>::length(got);
    EXPECT_LT(n, buf.size()) << "room for the NUL after it";
    return s(fromUtf16(got, n));
}

struct ExtendedCase {
    const char* why;
    std::string written;
    std::string full;  // as GetFullPathNameW gives it
    size_t limit;
    std::string want;
};

TEST(ExtendedPath, Table) {
    const size_t folder = folderCallLimit, file = fileCallLimit;
    const std::string cwd = "C:\\Users\\ana\\";
    const ExtendedCase cases[] = {
        {"drive path one short of the folder limit: its NUL fits", ofUnits("C:\\", 247), ofUnits("C:\\", 247), folder,
         ofUnits("C:\\", 247)},
        {"drive path at the folder limit: no room for its NUL", ofUnits("C:\\", 248), ofUnits("C:\\", 248), folder,
         "\\\\?\\" + ofUnits("C:\\", 248)},
        {"the same 248 units fit a file call", ofUnits("C:\\", 248), ofUnits("C:\\", 248), file, ofUnits("C:\\", 248)},
        {"drive path one short of MAX_PATH", ofUnits("C:\\", 259), ofUnits("C:\\", 259), file, ofUnits("C:\\", 259)},
        {"drive path at MAX_PATH", ofUnits("C:\\", 260), ofUnits("C:\\", 260), file, "\\\\?\\" + ofUnits("C:\\", 260)},
        {"share path one short of MAX_PATH", ofUnits("\\\\srv\\sh\\", 259), ofUnits("\\\\srv\\sh\\", 259), file,
         ofUnits("\\\\srv\\sh\\", 259)},
        {"share path at MAX_PATH: UNC in place of its first separator", ofUnits("\\\\srv\\sh\\", 260),
         ofUnits("\\\\srv\\sh\\", 260), file, "\\\\?\\UNC" + ofUnits("\\srv\\sh\\", 259)},
        {"share path at the folder limit", ofUnits("\\\\srv\\sh\\", 248), ofUnits("\\\\srv\\sh\\", 248), folder,
         "\\\\?\\UNC" + ofUnits("\\srv\\sh\\", 247)},
        {"already extended: untouched", ofUnits("\\\\?\\C:\\", 300), ofUnits("\\\\?\\C:\\", 300), file,
         ofUnits("\\\\?\\C:\\", 300)},
        {"already extended share: untouched", ofUnits("\\\\?\\UNC\\srv\\sh\\", 300),
         ofUnits("\\\\?\\UNC\\srv\\sh\\", 300), folder, ofUnits("\\\\?\\UNC\\srv\\sh\\", 300)},
        {"device path: never \\\\?\\UNC\\.\\", ofUnits("\\\\.\\pipe\\", 300), ofUnits("\\\\.\\pipe\\", 300), file,
         ofUnits("\\\\.\\pipe\\", 300)},
        {"device path written with forward separators", ofUnits("//./pipe/", 300), ofUnits("\\\\.\\pipe\\", 300), file,
         ofUnits("//./pipe/", 300)},
        {"extended path written with forward separators", ofUnits("//?/C:/", 300), ofUnits("\\\\?\\C:\\", 300), file,
         ofUnits("//?/C:/", 300)},
        {"relative path whose full path fits", "a\\b", ofUnits(cwd, 259, "\\a\\b"), file, "a\\b"},
        {"relative path whose full path does not", "a\\b", ofUnits(cwd, 260, "\\a\\b"), file,
         "\\\\?\\" + ofUnits(cwd, 260, "\\a\\b")},
        {"relative path against a share as the current folder", "a", ofUnits("\\\\srv\\sh\\", 260, "\\a"), file,
         "\\\\?\\UNC" + ofUnits("\\srv\\sh\\", 259, "\\a")},
        {"drive-relative path whose full path does not fit", "C:x", ofUnits(cwd, 248, "\\x"), folder,
         "\\\\?\\" + ofUnits(cwd, 248, "\\x")},
        {"rooted path whose full path does not fit", ofUnits("\\", 250), ofUnits("C:\\", 251), folder,
         "\\\\?\\" + ofUnits("C:\\", 251)},
        {"rooted path whose full path fits", ofUnits("\\", 246), ofUnits("C:\\", 247), folder, ofUnits("\\", 246)},
        {"forward separators: the prefixed form takes the full path's backslashes", ofUnits("C:/x/", 260),
         ofUnits("C:\\x\\", 260), file, "\\\\?\\" + ofUnits("C:\\x\\", 260)},
        {"long as written, short in full (dot-dots): the full path decides", ofUnits("C:\\x\\", 300, "\\..\\y"),
         "C:\\x\\y", file, ofUnits("C:\\x\\", 300, "\\..\\y")},
        {"units are counted, not bytes", ofUnits("C:\\\xc3\xa3\xc3\xa3\\", 259), ofUnits("C:\\\xc3\xa3\xc3\xa3\\", 259),
         file, ofUnits("C:\\\xc3\xa3\xc3\xa3\\", 259)},
        {"a character beyond the BMP counts as two units", ofUnits("C:\\\xf0\x9f\x98\x80\\", 260),
         ofUnits("C:\\\xf0\x9f\x98\x80\\", 260), file, "\\\\?\\" + ofUnits("C:\\\xf0\x9f\x98\x80\\", 260)},
        {"a server whose name starts with a dot is a share", ofUnits("\\\\.srv\\sh\\", 260),
         ofUnits("\\\\.srv\\sh\\", 260), file, "\\\\?\\UNC" + ofUnits("\\.srv\\sh\\", 259)},
        {"a drive without its root is no full path: as written", ofUnits("C:", 300), ofUnits("C:", 300), file,
         ofUnits("C:", 300)},
        {"full path neither drive nor share: as written", ofUnits("x\\", 300), ofUnits("x\\", 300), file,
         ofUnits("x\\", 300)},
        {"a full path too short to hold a share: as written", "\\\\", "\\\\", 1, "\\\\"},
        {"the shortest full path, at a limit as short", "C:\\x", "C:\\x", 4, "\\\\?\\C:\\x"},
    };
    for (const ExtendedCase& c : cases) EXPECT_EQ(callForm(c.written, c.full, c.limit), c.want) << c.why;
}

struct CallCase {
    const char* why;
    FileCall call;
    size_t fullLen;  // units of the full path C:\aaa...
    bool extended;
};

// Which form each call gets: CreateDirectoryW's own limit, MAX_PATH for the others.
TEST(ExtendedPath, EachCallAtItsLimit) {
    const CallCase cases[] = {
        // clang-format off
        {"CreateDirectoryW, one short of its limit", FileCall::createDirectory, 247, false},
        {"CreateDirectoryW at its limit", FileCall::createDirectory, 248, true},
        {"CreateDirectoryW well beyond it", FileCall::createDirectory, 400, true},
        {"another call at CreateDirectoryW's limit", FileCall::other, 248, false},
        {"another call one short of MAX_PATH", FileCall::other, 259, false},
        {"another call at MAX_PATH", FileCall::other, 260, true},
        // clang-format on
    };
    for (const CallCase& c : cases) {
        std::string full = ofUnits("C:\\", c.fullLen);
        std::string want = c.extended ? "\\\\?\\" + full : "plain";
        EXPECT_EQ(callForm("plain", full, callLimit(c.call)), want) << c.why;
    }
    EXPECT_EQ(callLimit(FileCall::createDirectory), 248u);
    EXPECT_EQ(callLimit(FileCall::other), 260u);
}

// A path the system could not resolve (no full path), or one that has no UTF-16 form, goes as it is.
TEST(ExtendedPath, NoFullPath) {
    const char16_t plain[] = u"C:\\x";
    EXPECT_EQ(callPath(plain, nullptr, 0, fileCallLimit), plain);
    EXPECT_EQ(callPath(nullptr, nullptr, 0, fileCallLimit), nullptr);
}

}  // namespace
