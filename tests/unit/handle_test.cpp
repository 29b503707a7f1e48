#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fake_system.h"
#include "handle.h"

namespace {

Handle h(intptr_t v) { return reinterpret_cast<Handle>(v); }

// Which value each owner takes for "none": that one is never closed, every
// other is closed once, when the owner ends.
TEST(Handle, InvalidValueByType) {
    struct Case {
        const char* why;
        bool file;  // FileHandle, else KernelHandle
        Handle held;
        bool valid;
    } cases[] = {
        {"a file owner of INVALID_HANDLE_VALUE holds nothing", true, h(-1), false},
        {"a file owner of a handle closes it", true, h(0x40), true},
        {"a file owner of null closes it: null is no failure of CreateFileW", true, nullptr, true},
        {"a kernel owner of null holds nothing", false, nullptr, false},
        {"a kernel owner of a handle closes it", false, h(0x40), true},
        {"a kernel owner of -1 closes it: that is a process's own pseudo handle", false, h(-1), true},
    };
    for (const Case& c : cases) {
        fakeStart();
        if (c.file) {
            FileHandle o(c.held);
            EXPECT_EQ(o.valid(), c.valid) << c.why;
            EXPECT_EQ(o.get(), c.held) << c.why;
        } else {
            KernelHandle o(c.held);
            EXPECT_EQ(o.valid(), c.valid) << c.why;
        }
        std::vector<Handle> want;
        if (c.valid) want.push_back(c.held);
        EXPECT_EQ(fake.closed, want) << c.why;
    }
}

TEST(Handle, ClosedOnce) {
    fakeStart();
    {
        KernelHandle o(h(0x10));
        EXPECT_TRUE(o.close());
        EXPECT_FALSE(o.valid());
        EXPECT_TRUE(o.close()) << "nothing left to close is no failure";
    }
    EXPECT_EQ(fake.closed, std::vector<Handle>{h(0x10)}) << "close(), then neither a second close nor the end";
}

TEST(Handle, MovesHandOver) {
    fakeStart();
    {
        KernelHandle a(h(0x10));
        KernelHandle b(std::move(a));
        EXPECT_FALSE(a.valid());  // NOLINT(bugprone-use-after-move): what a move leaves is the point
        EXPECT_EQ(b.get(), h(0x10));
        EXPECT_TRUE(fake.closed.empty()) << "a move closes nothing";
        KernelHandle c(h(0x20));
        c = std::move(b);
        EXPECT_EQ(fake.closed, std::vector<Handle>{h(0x20)}) << "the target's own handle goes at the assignment";
        EXPECT_EQ(c.get(), h(0x10));
        KernelHandle& same = c;
        c = std::move(same);
        EXPECT_EQ(c.get(), h(0x10)) << "a self-move keeps the handle";
    }
    EXPECT_EQ(fake.closed, (std::vector<Handle>{h(0x20), h(0x10)}))
        << "the moved handle is closed once, by its last owner";
}

}  // namespace
