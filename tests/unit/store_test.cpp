/*
 * Tests readEmbedded's lookup in a two-entry table. A hit gives no Error and points the Bytes at
 * the entry's own data. Any other name gives an open Error that carries the name asked for.
 */
#include <gtest/gtest.h>

#include "store.h"
#include "testing.h"

namespace {

const unsigned char three[] = {1, 2, 3};
const Embedded table[] = {
    {"payload/a.exe", three, three + 3},
    {"payload/empty", three, three},
};

TEST(Store, LookupByExactName) {
    Bytes b;
    EXPECT_FALSE(readEmbedded(table, 2, "payload/a.exe", &b));
    EXPECT_EQ(b.data, three);
    EXPECT_EQ(b.size, 3u);
    EXPECT_FALSE(readEmbedded(table, 2, "payload/empty", &b));
    EXPECT_EQ(b.size, 0u);
    // A change of case, a shorter name, a missing folder and a trailing space each miss.
    for (Sv miss : {Sv("payload/A.exe"), Sv("payload/a.ex"), Sv("a.exe"), Sv("payload/a.exe ")}) {
        Error e = readEmbedded(table, 2, miss, &b);
        EXPECT_TRUE(bool(e)) << s(miss);
        EXPECT_STREQ(e->op, "open");
        EXPECT_EQ(s(e->path), s(miss));
    }
    EXPECT_TRUE(bool(readEmbedded(table, 2, "payload/", &b))) << "the folder is no entry";
}

}  // namespace
