#include <gtest/gtest.h>

#include "error.h"
#include "store.h"
#include "testing.h"
#include "text.h"

namespace {

TEST(FillScript, Placeholders) {
    EXPECT_EQ(s(fillScript("a %s b %s c", {"1", "2"})), "a 1 b 2 c");
    EXPECT_EQ(s(fillScript("%s%s", {"%s", "x"})), "%sx") << "a value holding %s stays as it is";
    EXPECT_EQ(s(fillScript("100% %d %s", {"v"})), "100% %d v") << "other percent signs untouched";
    EXPECT_EQ(s(fillScript("%s and %s", {"one"})), "one and %s") << "placeholder without a value";
    EXPECT_EQ(s(fillScript("end %", {"v"})), "end %") << "lone percent at the end";
    EXPECT_EQ(s(fillScript("'%s'", {"$env:x `n %PATH%"})), "'$env:x `n %PATH%'") << "nothing else is escaped";
    EXPECT_EQ(s(fillScript("'%s' '%s'", {"it's", "jo\xe2\x80\x99o"})), "'it''s' 'jo\xe2\x80\x99\xe2\x80\x99o'")
        << "values go in escaped";
}

TEST(Decimal, Digits) {
    EXPECT_EQ(s(decimal(0)), "0");
    EXPECT_EQ(s(decimal(3)), "3");
    EXPECT_EQ(s(decimal(4294967295u)), "4294967295");
}

TEST(ErrorText, Format) {
    Error e = fail("mkdir", "C:\\Users\\ana\\x", 3);
    EXPECT_TRUE(bool(e));
    EXPECT_EQ(s(errorText(e)), "mkdir C:\\Users\\ana\\x: description of 3");
    EXPECT_FALSE(bool(Error()));
}

const size_t threeSize = 3, zeroSize = 0;
const unsigned char three[] = {1, 2, 3};
const Embedded table[] = {
    {"payload/", nullptr, nullptr},
    {"payload/a.exe", three, &threeSize},
    {"payload/empty", three, &zeroSize},
};

TEST(Store, LookupByExactName) {
    Bytes b;
    EXPECT_FALSE(readEmbedded(table, 3, "payload/a.exe", &b));
    EXPECT_EQ(b.data, three);
    EXPECT_EQ(b.size, 3u);
    EXPECT_FALSE(readEmbedded(table, 3, "payload/empty", &b));
    EXPECT_EQ(b.size, 0u);
    for (Sv miss : {Sv("payload/A.exe"), Sv("payload/a.ex"), Sv("a.exe"), Sv("payload/a.exe ")}) {
        Error e = readEmbedded(table, 3, miss, &b);
        EXPECT_TRUE(bool(e)) << s(miss);
        EXPECT_STREQ(e->op, "open");
        EXPECT_EQ(s(e->path), s(miss));
    }
    EXPECT_TRUE(bool(readEmbedded(table, 3, "payload/", &b))) << "a folder entry is not a file";
}

}  // namespace
