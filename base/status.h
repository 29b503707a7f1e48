// Whether a path leads to a file or a folder, with links followed. The
// system's reads are handed in, so that the rule runs against a fake file
// system in the tests.
#pragma once
#include "error.h"
#include "str.h"

constexpr uint32_t noAttributes = 0xFFFFFFFF;  // INVALID_FILE_ATTRIBUTES
constexpr uint32_t attributeFolder = 0x10;     // FILE_ATTRIBUTE_DIRECTORY
constexpr uint32_t attributeReparse = 0x400;   // FILE_ATTRIBUTE_REPARSE_POINT

// Whether the attributes of the path itself (own) leave the decision to a
// read through links: they show a reparse point (a symbolic link, a
// junction), or they could not be read on a share root (\\server\share,
// with or without a separator after it), whose own attributes never can be.
bool statusFollows(const Sv& path, uint32_t own);

// Whether a read through links that failed with followedCode leaves the
// decision to the own attributes after all: a reparse point that only
// process creation follows (an app execution alias) fails with
// ERROR_CANT_ACCESS_FILE and is still a file to run.
inline bool statusKeepsOwn(uint32_t own, uint32_t followedCode) {
    const uint32_t errorCantAccessFile = 1920;
    return own != noAttributes && followedCode == errorCantAccessFile;
}

// Status of path: none when it leads to a file or a folder, with *isFolder
// set; else "stat", the path and the code of the read that decided. Sys has
// three static functions:
//   uint32_t own(const Sv&)       attributes of the path itself, a link's own
//                                 (GetFileAttributesW), or noAttributes
//   uint32_t followed(const Sv&)  attributes of what it leads to, links
//                                 followed, or noAttributes
//   uint32_t lastError()          the code of the read just made, when it
//                                 gave noAttributes
// Always inlined: each program has one Sys, and a call costs more than it.
template <class Sys>
[[gnu::always_inline]] inline Error readStatus(const Sv& path, bool* isFolder) {
    uint32_t a = Sys::own(path);
    uint32_t code = Sys::lastError();
    if (statusFollows(path, a)) {
        uint32_t t = Sys::followed(path);
        uint32_t c = Sys::lastError();
        if (t != noAttributes || !statusKeepsOwn(a, c)) a = t, code = c;
    }
    if (a == noAttributes) return fail("stat", path, code);
    *isFolder = (a & attributeFolder) != 0;
    return Error();
}
