// The system for the native test build: memory from malloc, one block per
// call so that the sanitizers see each one, and every other read the base
// asks of the system answered from the fake world (fake_system.h).
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "describe.h"
#include "env.h"
#include "fake_system.h"
#include "handle.h"
#include "native_memory.h"
#include "runtime.h"
#include "status.h"

namespace {

// Every block stays reachable from here, as memory kept for the process's
// life is: the leak check at exit has nothing to report. The list itself is
// never destroyed, so it is still there when that check runs.
std::vector<void*>& blocks() {
    static std::vector<void*>& held = *new std::vector<void*>;
    return held;
}
size_t handedOut = 0;

std::string upperAscii(std::string v) {
    for (char& c : v)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return v;
}

std::string text(const Sv& v) { return std::string(v.p, v.n); }

const uint32_t fakeArchive = 0x20;  // FILE_ATTRIBUTE_ARCHIVE, what a plain file shows

uint32_t fails(uint32_t* code, uint32_t with) {
    *code = with;
    return noAttributes;
}

uint32_t attributesOf(const FakeNode& n) {
    return (n.folder ? attributeFolder : fakeArchive) | (n.target.empty() ? 0 : attributeReparse);
}

}  // namespace

FakeWorld fake;

void fakeStart(const FakeSetup& s) {
    fake = FakeWorld();
    for (const FakeVar& v : s.env) fakeSetEnv(v.name, v.value);
    int own = 1000000;  // above any identity a test gives
    for (const FakeFile& f : s.files) fakeAddFile(f.path, f.identity ? f.identity : own++);
    for (const std::string& f : s.folders) fakeAddFolder(f);
    for (const FakeLink& l : s.links) fakeAddLink(l.path, l.target, l.folderLink);
}

void fakeSetEnv(const std::string& name, const std::string& value) { fake.env[upperAscii(name)] = value; }
void fakeAddFile(const std::string& path, int identity) { fake.nodes[path] = FakeNode{false, identity, "", 0, 0}; }
void fakeAddFolder(const std::string& path) { fake.nodes[path] = FakeNode{true, 0, "", 0, 0}; }
void fakeAddLink(const std::string& path, const std::string& target, bool folderLink) {
    fake.nodes[path] = FakeNode{folderLink, 0, target, 0, 0};
}
void fakeAdd(const std::string& path, const FakeNode& node) { fake.nodes[path] = node; }

void* memAlloc(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) abort();
    blocks().push_back(p);
    handedOut += n;
    return p;
}

size_t memHandedOut() { return handedOut; }

void memReleaseAll() {
    for (void* p : blocks()) free(p);
    blocks().clear();
}

Str envGet(const Sv& name) {
    auto it = fake.env.find(upperAscii(text(name)));
    return it == fake.env.end() ? Str() : Str(Sv(it->second.data(), it->second.size()));
}

bool envHas(const Sv& name) { return fake.env.count(upperAscii(text(name))) != 0; }

uint32_t ownAttributes(const Sv& path, uint32_t* code) {
    if (fake.record) fake.ownCalls.push_back(text(path));
    auto it = fake.nodes.find(text(path));
    if (it == fake.nodes.end()) return fails(code, errorFileNotFound);
    if (it->second.ownFails) return fails(code, it->second.ownFails);
    return attributesOf(it->second);
}

uint32_t followedAttributes(const Sv& path, uint32_t* code) {
    if (fake.record) fake.followedCalls.push_back(text(path));
    std::string at = text(path);
    for (int hops = 0; hops < 32; hops++) {
        auto it = fake.nodes.find(at);
        if (it == fake.nodes.end()) return fails(code, errorFileNotFound);
        if (it->second.followFails) return fails(code, it->second.followFails);
        if (it->second.target.empty()) return attributesOf(it->second);
        at = it->second.target;
    }
    return fails(code, 1921);  // ERROR_CANT_RESOLVE_FILENAME: a loop of links
}

bool sameFile(const Sv& a, const Sv& b) {
    if (fake.record) fake.sameFileCalls.emplace_back(text(a), text(b));
    auto x = fake.nodes.find(text(a)), y = fake.nodes.find(text(b));
    if (x == fake.nodes.end() || y == fake.nodes.end()) return false;
    // Links not followed: a link is a file of its own.
    if (!x->second.target.empty() || !y->second.target.empty()) return a.eq(b);
    return x->second.identity == y->second.identity;
}

size_t systemMessage(uint32_t code, uint32_t language, char16_t* buf, size_t room) {
    auto it = fake.messages.find({code, language});
    if (it == fake.messages.end()) return 0;
    size_t n = std::min(room, it->second.size());
    it->second.copy(buf, n);
    return n;
}

bool closeHandle(Handle h) {
    fake.closed.push_back(h);
    return true;
}
