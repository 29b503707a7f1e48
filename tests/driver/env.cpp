/*
 * Builds a Unicode environment block for a child process from the driver's own environment. Each
 * EnvOp is applied in turn: every entry whose name matches, ignoring case, is removed, and
 * NAME=VALUE is appended when the op sets. The entries are then sorted by name, each is ended with
 * a NUL, and the whole block gets one more NUL.
 */
#include "env.h"

#include <windows.h>

#include <algorithm>

namespace {

// Name of an entry; entries such as "=C:=C:\x" keep their leading '=' as
// part of the name.
std::wstring envName(const std::wstring& e) {
    // Text with no '=' after its first character counts as a name in full.
    size_t eq = e.find(L'=', 1);
    return eq == std::wstring::npos ? e : e.substr(0, eq);
}

int compareNoCase(const std::wstring& a, const std::wstring& b) {
    // The TRUE argument makes the comparison ignore case, so "Path" and "PATH" give CSTR_EQUAL.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
}

}  // namespace

std::vector<wchar_t> environmentBlock(const std::vector<EnvOp>& ops) {
    std::vector<std::wstring> entries;
    if (LPWCH blk = GetEnvironmentStringsW()) {
        for (const wchar_t* p = blk; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(blk);
    }
    for (const EnvOp& op : ops) {
        // Every entry with the name goes, duplicates included, so after all ops one name has at
        // most one entry and the last op wins.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& e) {
                                         return compareNoCase(envName(e), op.name) == CSTR_EQUAL;
                                     }),
                      entries.end());
        if (op.set) entries.push_back(op.name + L"=" + op.value);
    }
    // The stable sort keeps entries with equal names in the order the ops left them.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return compareNoCase(envName(a), envName(b)) == CSTR_LESS_THAN;
    });
    std::vector<wchar_t> blk;
    for (const auto& e : entries) {
        blk.insert(blk.end(), e.begin(), e.end());
        blk.push_back(0);
    }
    // An empty block still needs two NULs to mark its end.
    if (blk.empty()) blk.push_back(0);
    blk.push_back(0);
    return blk;
}
