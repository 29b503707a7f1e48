// A fake system behind SearchSys and readStatus: an environment and a file
// system held in one global (SearchSys takes plain function pointers), with a
// record of the status, sameFile and attribute-read calls (unless record is
// off, for a search too long to keep one of). Reset it at the start of every
// test. Status goes through readStatus, as on Windows.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "search.h"
#include "status.h"
#include "testing.h"

struct FakeNode {
    bool folder = false;   // for a link: a folder link (its own attributes say folder)
    int identity = 0;      // equal identities: the same file under two paths
    std::string target;    // not empty: a symbolic link to this path
    uint32_t ownFails = 0;     // the code the own read fails with (a share root: ERROR_BAD_NETPATH)
    uint32_t followFails = 0;  // the code the followed read fails with here (an app execution alias)
};

const uint32_t fakeArchive = 0x20;  // FILE_ATTRIBUTE_ARCHIVE, what a plain file shows

struct FakeWorld {
    std::map<std::string, std::string> env;  // names upper-cased: lookup ignores case
    std::map<std::string, FakeNode> nodes;   // exact path texts
    std::vector<std::string> statusCalls;
    std::vector<std::string> ownCalls, followedCalls;
    uint32_t lastError = 0;
    std::vector<std::pair<std::string, std::string>> sameFileCalls;
    bool record = true;
};

inline FakeWorld fake;

inline std::string upperAscii(std::string v) {
    for (char& c : v)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return v;
}

inline void fakeReset() { fake = FakeWorld(); }
inline void fakeSetEnv(const std::string& name, const std::string& value) { fake.env[upperAscii(name)] = value; }
inline void fakeAddFile(const std::string& path, int identity) { fake.nodes[path] = FakeNode{false, identity, "", 0, 0}; }
inline void fakeAddFolder(const std::string& path) { fake.nodes[path] = FakeNode{true, 0, "", 0, 0}; }
inline void fakeAddLink(const std::string& path, const std::string& target, bool folderLink = false) {
    fake.nodes[path] = FakeNode{folderLink, 0, target, 0, 0};
}
inline void fakeAdd(const std::string& path, const FakeNode& node) { fake.nodes[path] = node; }

inline Str fakeEnv(const Sv& name) {
    auto it = fake.env.find(upperAscii(s(name)));
    return it == fake.env.end() ? Str() : Str(sv(it->second));
}

inline bool fakeEnvHas(const Sv& name) { return fake.env.count(upperAscii(s(name))) != 0; }

inline uint32_t fakeFails(uint32_t code) {
    fake.lastError = code;
    return noAttributes;
}

inline uint32_t fakeAttributes(const FakeNode& n) {
    return (n.folder ? attributeFolder : fakeArchive) | (n.target.empty() ? 0 : attributeReparse);
}

// The reads behind readStatus: the path's own attributes, and those through
// links, as an open without FILE_FLAG_OPEN_REPARSE_POINT gives them.
struct FakeFiles {
    static uint32_t own(const Sv& path) {
        if (fake.record) fake.ownCalls.push_back(s(path));
        auto it = fake.nodes.find(s(path));
        if (it == fake.nodes.end()) return fakeFails(2);
        if (it->second.ownFails) return fakeFails(it->second.ownFails);
        return fakeAttributes(it->second);
    }
    static uint32_t followed(const Sv& path) {
        if (fake.record) fake.followedCalls.push_back(s(path));
        std::string at = s(path);
        for (int hops = 0; hops < 32; hops++) {
            auto it = fake.nodes.find(at);
            if (it == fake.nodes.end()) return fakeFails(2);
            if (it->second.followFails) return fakeFails(it->second.followFails);
            if (it->second.target.empty()) return fakeAttributes(it->second);
            at = it->second.target;
        }
        return fakeFails(1921);  // ERROR_CANT_RESOLVE_FILENAME: a loop of links
    }
    static uint32_t lastError() { return fake.lastError; }
};

inline Error fakeStatus(const Sv& path, bool* isFolder) {
    if (fake.record) fake.statusCalls.push_back(s(path));
    return readStatus<FakeFiles>(path, isFolder);
}

inline bool fakeSameFile(const Sv& a, const Sv& b) {
    if (fake.record) fake.sameFileCalls.emplace_back(s(a), s(b));
    auto x = fake.nodes.find(s(a)), y = fake.nodes.find(s(b));
    if (x == fake.nodes.end() || y == fake.nodes.end()) return false;
    // Links not followed: a link is a file of its own.
    if (!x->second.target.empty() || !y->second.target.empty()) return a.eq(b);
    return x->second.identity == y->second.identity;
}

inline const SearchSys fakeSys = {fakeEnv, fakeEnvHas, fakeStatus, fakeSameFile};
