#include <gtest/gtest.h>

#include "path.h"
#include "product.h"
#include "testing.h"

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
};

TEST(PathClean, Table) {
    for (const CleanCase& c : cleanCases) {
        EXPECT_EQ(s(pathClean(Sv::z(c.in))), c.out) << c.why << ": " << c.in;
        // Cleaning is idempotent.
        EXPECT_EQ(s(pathClean(Sv::z(c.out))), c.out) << c.why << " (again)";
    }
}

TEST(PathJoin, Rules) {
    EXPECT_EQ(s(pathJoin({})), "") << "no elements";
    EXPECT_EQ(s(pathJoin({"", ""})), "") << "only empty elements";
    EXPECT_EQ(s(pathJoin({"", "a", "", "b"})), "a\\b") << "empty elements skipped";
    EXPECT_EQ(s(pathJoin({"C:", "x"})), "C:x") << "bare drive gives drive-relative";
    EXPECT_EQ(s(pathJoin({"C:", "\\x"})), "C:\\x") << "bare drive then rooted element";
    EXPECT_EQ(s(pathJoin({"C:\\", "x"})), "C:\\x") << "root then element";
    EXPECT_EQ(s(pathJoin({"\\", "\\server", "share"})), "\\server\\share")
        << "separators that meet never form a UNC prefix";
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
        Sv v = Sv::z(c.value);
        EXPECT_EQ(s(installDir(v)), c.installDir) << c.value;
        EXPECT_EQ(s(launcherPath(v)), c.launcher) << c.value;
        EXPECT_EQ(s(dataDir(v)), c.data) << c.value;
    }
    Sv ana = "C:\\Users\\ana\\AppData\\Local";
    EXPECT_EQ(s(iconPath(ana)), "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\varno-tavik.ico");
    EXPECT_EQ(s(uninstallerPath(ana)), "C:\\Users\\ana\\AppData\\Local\\Programs\\Varno Tavik Razazo\\Uninstall.exe");
    EXPECT_EQ(s(profileDir(ana)), "C:\\Users\\ana\\AppData\\Local\\Varno Tavik Razazo\\ChromeProfile");
}

TEST(Locations, ShortcutsAndStartMenu) {
    EXPECT_EQ(s(startMenuShortcutPath("C:\\Users\\ana\\AppData\\Roaming")),
              "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Varno Tavik Varere.lnk");
    EXPECT_EQ(s(startMenuDir("C:\\Users\\ana\\AppData\\Roaming\\")),
              "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(s(desktopShortcutPath("")), "Desktop\\Varno Tavik Varere.lnk") << "USERPROFILE empty";
    EXPECT_EQ(s(desktopShortcutPath("C:\\Users\\ana'b")), "C:\\Users\\ana'b\\Desktop\\Varno Tavik Varere.lnk");
}

TEST(PathQueries, VolumeAbsDir) {
    EXPECT_EQ(pathVolumeLen("C:\\x"), 2u);
    EXPECT_EQ(pathVolumeLen("\\\\srv\\share\\x"), 11u);
    EXPECT_EQ(pathVolumeLen("\\\\srv"), 0u) << "a server without a share is no volume";
    EXPECT_EQ(pathVolumeLen("1:\\x"), 0u) << "drive letters are letters";
    EXPECT_TRUE(pathIsAbs("C:\\x"));
    EXPECT_TRUE(pathIsAbs("\\\\srv\\share"));
    EXPECT_FALSE(pathIsAbs("C:x"));
    EXPECT_FALSE(pathIsAbs("\\x"));
    EXPECT_FALSE(pathIsAbs("x\\y"));
    EXPECT_EQ(s(pathDir("C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe")),
              "C:\\Program Files\\Google\\Chrome\\Application");
    EXPECT_EQ(s(pathDir("C:\\chrome.exe")), "C:\\");
    EXPECT_EQ(s(pathDir("chrome.exe")), ".");
}

}  // namespace
