/*
 * Tests fileStatus on a fake file system built for each case from nodes. A node may be a folder or
 * a link, and either of its two attribute reads may fail with a given code. Every case checks for
 * exactly one own read of the path and for whether a followed read was made. It then checks either
 * the folder flag or a "stat" error carrying the path and the expected code.
 */
#include <gtest/gtest.h>

#include "fake_system.h"
#include "status.h"
#include "testing.h"

namespace {

const uint32_t badNetPath = 53;        // ERROR_BAD_NETPATH: a share root's own attributes
const uint32_t badNetName = 67;        // ERROR_BAD_NET_NAME
const uint32_t cantAccessFile = 1920;  // ERROR_CANT_ACCESS_FILE: an app execution alias, followed
const uint32_t accessDenied = 5;

struct Placed {
    std::string path;
    FakeNode node;
};

FakeNode file() { return FakeNode{}; }
// A folder whose reads both succeed; the zero codes mean success, as link and the share-root rows
// rely on.
FakeNode folder() { return FakeNode{true, 0, "", 0, 0}; }
FakeNode link(const std::string& target, bool folderLink = false) { return FakeNode{folderLink, 0, target, 0, 0}; }
// own and followed are the failure codes of the node's own read and its followed read, 0 meaning
// that read succeeds.
FakeNode failing(bool isFolder, uint32_t own, uint32_t followed) { return FakeNode{isFolder, 0, "", own, followed}; }

struct StatusCase {
    const char* why;
    std::vector<Placed> nodes;
    std::string path;
    uint32_t code;  // 0: a status, else the code of the failure
    bool isFolder;
    bool followed;  // whether the followed read was made
};

TEST(FileStatus, Table) {
    // The rows show that a link, or a share root whose own read fails, is followed, and what it
    // leads to decides. Any other own result is final. Example: "\\srv\sh" fails its own read with
    // badNetPath; with followed 0 it is a folder, and with badNetName it fails with badNetName.
    // "C:\" is no share, so its own failure, code 3, stands. An app execution alias keeps its own
    // attributes when its followed read fails with cantAccessFile.
    const StatusCase cases[] = {
        // clang-format off
        {"a plain file: its own attributes, no followed read", {{"C:\\f", file()}}, "C:\\f", 0, false, false},
        {"a plain folder: its own attributes, no followed read", {{"C:\\d", folder()}}, "C:\\d", 0, true, false},
        {"nothing there: the own read's code, no followed read", {}, "C:\\f", 2, false, false},
        {"an own read that fails off a share root is final", {{"C:\\x\\f", failing(false, 3, 0)}}, "C:\\x\\f", 3,
         false, false},
        {"a drive root's failing own read is final: a drive is no share", {{"C:\\", failing(true, 3, 0)}}, "C:\\", 3,
         false, false},
        {"so is a bare drive's", {{"C:", failing(true, 3, 0)}}, "C:", 3, false, false},
        {"inside a share, a failing own read is final too", {{"\\\\srv\\sh\\f", failing(false, badNetPath, 0)}},
         "\\\\srv\\sh\\f", badNetPath, false, false},
        {"a link to a file is a file", {{"C:\\l", link("C:\\f")}, {"C:\\f", file()}}, "C:\\l", 0, false, true},
        {"a folder link to a folder is a folder", {{"C:\\l", link("C:\\d", true)}, {"C:\\d", folder()}}, "C:\\l", 0,
         true, true},
        {"a file link to a folder is a folder: what it leads to decides", {{"C:\\l", link("C:\\d")}, {"C:\\d", folder()}},
         "C:\\l", 0, true, true},
        {"a folder link to a file is a file", {{"C:\\l", link("C:\\f", true)}, {"C:\\f", file()}}, "C:\\l", 0, false,
         true},
        {"a link to a link to a file is a file",
         {{"C:\\l", link("C:\\m")}, {"C:\\m", link("C:\\f")}, {"C:\\f", file()}}, "C:\\l", 0, false, true},
        {"a dangling link fails with the followed read's code", {{"C:\\l", link("C:\\gone")}}, "C:\\l", 2, false,
         true},
        {"a dangling folder link fails too", {{"C:\\l", link("C:\\gone", true)}}, "C:\\l", 2, false, true},
        {"a share root, whose own attributes cannot be read, is a folder",
         {{"\\\\srv\\sh", failing(true, badNetPath, 0)}}, "\\\\srv\\sh", 0, true, true},
        {"a share root with a separator after it", {{"\\\\srv\\sh\\", failing(true, badNetPath, 0)}},
         "\\\\srv\\sh\\", 0, true, true},
        {"a share root written with forward separators", {{"//srv/sh", failing(true, badNetPath, 0)}}, "//srv/sh", 0,
         true, true},
        {"an unreachable share root fails with the followed read's code",
         {{"\\\\srv\\sh", failing(true, badNetPath, badNetName)}}, "\\\\srv\\sh", badNetName, false, true},
        {"a share root the followed read cannot pass fails", {{"\\\\srv\\sh", failing(true, badNetPath, cantAccessFile)}},
         "\\\\srv\\sh", cantAccessFile, false, true},
        {"an app execution alias, which only process creation follows, keeps its own attributes: a file",
         {{"C:\\a.exe", FakeNode{false, 0, "C:\\app", 0, cantAccessFile}}}, "C:\\a.exe", 0, false, true},
        {"a link the followed read is refused through fails with that refusal",
         {{"C:\\l", FakeNode{false, 0, "C:\\f", 0, accessDenied}}}, "C:\\l", accessDenied, false, true},
        // clang-format on
    };
    for (const StatusCase& c : cases) {
        fakeStart();
        for (const Placed& p : c.nodes) fakeAdd(p.path, p.node);
        bool isFolder = !c.isFolder;  // must be set on success
        Error e = fileStatus(sv(c.path), &isFolder);
        // Even links and share roots are read once on their own, using the path exactly as passed.
        EXPECT_EQ(fake.ownCalls, std::vector<std::string>{c.path}) << c.why << ": one own read";
        EXPECT_EQ(fake.followedCalls.size(), c.followed ? 1u : 0u) << c.why;
        if (c.code == 0) {
            EXPECT_FALSE(bool(e)) << c.why << ": " << (e ? s(errorText(e)) : "");
            EXPECT_EQ(isFolder, c.isFolder) << c.why;
            continue;
        }
        // ASSERT, because the checks after it read e's fields.
        ASSERT_TRUE(bool(e)) << c.why;
        EXPECT_STREQ(e->op, "stat") << c.why;
        EXPECT_EQ(s(e->path), c.path) << c.why;
        EXPECT_EQ(e->code, c.code) << c.why;
    }
}

}  // namespace
