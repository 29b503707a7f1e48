// A fake system behind SearchSys: an environment and a file system held in
// one global (SearchSys takes plain function pointers), with a record of the
// status and sameFile calls. Reset it at the start of every test.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "search.h"
#include "testing.h"

struct FakeNode {
    bool folder = false;
    int identity = 0;  // equal identities: the same file under two paths
};

struct FakeWorld {
    std::map<std::string, std::string> env;  // names upper-cased: lookup ignores case
    std::map<std::string, FakeNode> nodes;   // exact path texts
    std::vector<std::string> statusCalls;
    std::vector<std::pair<std::string, std::string>> sameFileCalls;
};

inline FakeWorld fake;

inline std::string upperAscii(std::string v) {
    for (char& c : v)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return v;
}

inline void fakeReset() { fake = FakeWorld(); }
inline void fakeSetEnv(const std::string& name, const std::string& value) { fake.env[upperAscii(name)] = value; }
inline void fakeAddFile(const std::string& path, int identity) { fake.nodes[path] = FakeNode{false, identity}; }
inline void fakeAddFolder(const std::string& path) { fake.nodes[path] = FakeNode{true, 0}; }

inline Str fakeEnv(const Sv& name) {
    auto it = fake.env.find(upperAscii(s(name)));
    return it == fake.env.end() ? Str() : Str(sv(it->second));
}

inline bool fakeEnvHas(const Sv& name) { return fake.env.count(upperAscii(s(name))) != 0; }

inline Error fakeStatus(const Sv& path, bool* isFolder) {
    fake.statusCalls.push_back(s(path));
    auto it = fake.nodes.find(s(path));
    if (it == fake.nodes.end()) return fail("stat", path, 2);
    *isFolder = it->second.folder;
    return Error();
}

inline bool fakeSameFile(const Sv& a, const Sv& b) {
    fake.sameFileCalls.emplace_back(s(a), s(b));
    auto x = fake.nodes.find(s(a)), y = fake.nodes.find(s(b));
    if (x == fake.nodes.end() || y == fake.nodes.end()) return false;
    return x->second.identity == y->second.identity;
}

inline const SearchSys fakeSys = {fakeEnv, fakeEnvHas, fakeStatus, fakeSameFile};
