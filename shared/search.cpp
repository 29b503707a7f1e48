#include "search.h"

#include "path.h"
#include "vec.h"

namespace {

const uint32_t errorFileNotFound = 2;

Error notFound(const Sv& name) { return fail("exec", name, errorFileNotFound); }

// PATH entries: split at ";" outside double quotes, quotes removed, empty ones dropped.
Vec<Str> pathEntries(const Sv& path) {
    Vec<Str> out;
    Str entry;
    bool quoted = false;
    for (size_t i = 0; i <= path.n; i++) {
        if (i == path.n || (path[i] == ';' && !quoted)) {
            if (!entry.empty()) out.push(static_cast<Str&&>(entry));
            entry = Str();
        } else if (path[i] == '"') {
            quoted = !quoted;
        } else {
            entry.add(path[i]);
        }
    }
    return out;
}

// Extensions are ASCII in practice, and the file system matches names
// without regard to case anyway; ASCII keeps the Unicode table out of the
// programs that need no more.
Str asciiLower(const Sv& s) {
    Str out;
    for (size_t i = 0; i < s.n; i++) out.add(s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] + 32) : s[i]);
    return out;
}

// The PATHEXT extensions, lower-cased and each with its leading ".".
Vec<Str> extensions(const Sv& pathext) {
    Vec<Str> out;
    Str lower = asciiLower(pathext.empty() ? Sv(".com;.exe;.bat;.cmd") : pathext);
    Sv all = lower.view();
    for (size_t i = 0; i <= all.n;) {
        size_t end = all.find(';', i);
        Sv item = all.sub(i, end - i);
        if (!item.empty()) out.push(item[0] == '.' ? Str(item) : cat(".", item));
        i = end + 1;
    }
    return out;
}

// Whether the last element of name holds a ".".
bool hasExtension(const Sv& name) {
    for (size_t i = name.n; i > 0; i--) {
        char c = name[i - 1];
        if (c == '\\' || c == '/') return false;
        if (c == '.') return true;
    }
    return false;
}

// An empty folder stands for the current one, whose candidates stay relative
// as ".\file"; a PATH entry is never empty.
Str candidate(const Sv& folder, const Sv& file) {
    if (folder.empty()) return cat(".\\", file);
    return pathJoin({folder, file});
}

bool isFile(const SearchSys& sys, const Sv& path) {
    bool folder = false;
    return !sys.status(path, &folder) && !folder;
}

struct Names {
    Sv name;
    bool tryBare;
    Vec<Str> exts;
};

// The first candidate in folder that is a file, or the empty text.
Str matchIn(const SearchSys& sys, const Sv& folder, const Names& names) {
    if (names.tryBare) {
        Str c = candidate(folder, names.name);
        if (isFile(sys, c)) return c;
    }
    for (const Str& ext : names.exts) {
        Str c = candidate(folder, cat(names.name, ext));
        if (isFile(sys, c)) return c;
    }
    return Str();
}

}  // namespace

Error findProgram(const SearchSys& sys, const Sv& name, Str* out) {
    Vec<Str> entries = pathEntries(sys.env(Sv("PATH")));
    if (entries.empty()) return notFound(name);
    Names names{name, hasExtension(name), extensions(sys.env(Sv("PATHEXT")))};

    Str remembered;  // a match that may not be run by itself: current folder or relative entry
    if (!sys.envHas(Sv("NoDefaultCurrentDirectoryInExePath"))) remembered = matchIn(sys, Sv(), names);
    for (const Str& entry : entries) {
        Str match = matchIn(sys, entry, names);
        if (match.empty()) continue;
        if (!remembered.empty() && !sys.sameFile(remembered, match)) return notFound(name);
        if (pathIsAbs(match)) {
            *out = static_cast<Str&&>(match);
            return Error();
        }
        if (remembered.empty()) remembered = static_cast<Str&&>(match);
    }
    return notFound(name);
}
