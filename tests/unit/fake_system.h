// The fake system of the native tests: an environment, a file system and
// the system's message texts, held in one global that native_platform.cpp
// answers the base's system reads from (envGet, ownAttributes, sameFile,
// systemMessage, ...), with a record of the reads (unless record is off, for
// a search too long to keep one of). Start every test with fakeStart, which
// clears what the one before left.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct FakeNode {
    bool folder = false;       // for a link: a folder link (its own attributes say folder)
    int identity = 0;          // equal identities: the same file under two paths
    std::string target;        // not empty: a symbolic link to this path
    uint32_t ownFails = 0;     // the code the own read fails with (a share root: ERROR_BAD_NETPATH)
    uint32_t followFails = 0;  // the code the followed read fails with here (an app execution alias)
};

struct FakeWorld {
    std::map<std::string, std::string> env;                            // names upper-cased: lookup ignores case
    std::map<std::string, FakeNode> nodes;                             // exact path texts
    std::map<std::pair<uint32_t, uint32_t>, std::u16string> messages;  // by code and language
    std::vector<std::string> ownCalls, followedCalls;                  // one own read for every status
    std::vector<std::pair<std::string, std::string>> sameFileCalls;
    std::vector<void*> closed;  // handles closeHandle was given
    bool record = true;
};

extern FakeWorld fake;

struct FakeVar {
    const char* name;
    const char* value;
};

struct FakeFile {
    // NOLINTNEXTLINE(google-explicit-constructor): a path alone is a file
    FakeFile(std::string path, int identity = 0) : path(std::move(path)), identity(identity) {}
    // NOLINTNEXTLINE(google-explicit-constructor): so is a literal one
    FakeFile(const char* path, int identity = 0) : FakeFile(std::string(path), identity) {}
    std::string path;
    int identity;  // 0: a file of its own; equal others: one file under several paths
};

struct FakeLink {
    std::string path, target;
    bool folderLink = false;
};

// What a test places before it runs the code under test.
struct FakeSetup {
    std::vector<FakeVar> env;
    std::vector<FakeFile> files;
    std::vector<std::string> folders;
    std::vector<FakeLink> links;
};

// Empties the world and places s in it.
void fakeStart(const FakeSetup& s = FakeSetup());

void fakeSetEnv(const std::string& name, const std::string& value);
void fakeAddFile(const std::string& path, int identity);
void fakeAddFolder(const std::string& path);
void fakeAddLink(const std::string& path, const std::string& target, bool folderLink = false);
void fakeAdd(const std::string& path, const FakeNode& node);
