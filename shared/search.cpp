#include "search.h"

#include "path.h"

namespace {

const uint32_t errorFileNotFound = 2;

Error notFound(const Sv& name) { return fail("exec", name, errorFileNotFound); }

// The next PATH entry at or after *at: split at ";" outside double quotes,
// quotes removed, empty ones skipped. False when there is none left.
bool nextEntry(const Sv& path, size_t* at, Str* entry) {
    entry->clear();
    bool quoted = false;
    for (size_t i = *at; i <= path.n; i++) {
        if (i == path.n || (path[i] == ';' && !quoted)) {
            *at = i + 1;
            if (!entry->empty()) return true;
        } else if (path[i] == '"') {
            quoted = !quoted;
        } else {
            entry->add(path[i]);
        }
    }
    return false;
}

// The PATHEXT items, lower-cased. Extensions are ASCII in practice, and the
// file system matches names without regard to case anyway; ASCII keeps the
// Unicode table out of the programs that need no more.
Str extensionList(const Sv& pathext) {
    Str out(pathext.empty() ? Sv(".com;.exe;.bat;.cmd") : pathext);
    for (size_t i = 0; i < out.size(); i++)
        if (out[i] >= 'A' && out[i] <= 'Z') out.set(i, char(out[i] + 32));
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
Str candidate(const Sv& folder, const Sv& name, const Sv& ext) {
    Sv dot = ext.empty() || ext[0] == '.' ? Sv() : Sv(".");
    if (folder.empty()) return cat(".\\", name, dot, ext);
    return pathJoin({folder, cat(name, dot, ext)});
}

struct Names {
    Sv name;
    bool tryBare = false;
    Sv exts;  // lower-cased PATHEXT
};

// The candidate when it is a file, else the empty text.
Str fileAt(const SearchSys& sys, const Sv& folder, const Sv& name, const Sv& ext) {
    Str c = candidate(folder, name, ext);
    bool isFolder = false;
    if (sys.status(c, &isFolder) || isFolder) c.clear();
    return c;
}

// The first candidate in folder that is a file, or the empty text: name
// itself when it may stand alone, then name with each non-empty extension.
Str matchIn(const SearchSys& sys, const Sv& folder, const Names& names) {
    if (names.tryBare) {
        Str c = fileAt(sys, folder, names.name, Sv());
        if (!c.empty()) return c;
    }
    for (size_t i = 0; i <= names.exts.n; i++) {
        size_t end = names.exts.find(';', i);
        Sv ext = names.exts.sub(i, end - i);
        i = end;
        if (ext.empty()) continue;
        Str c = fileAt(sys, folder, names.name, ext);
        if (!c.empty()) return c;
    }
    return Str();
}

}  // namespace

Error findProgram(const SearchSys& sys, const Sv& name, Str* out) {
    Str path = sys.env(Sv("PATH"));
    size_t at = 0;
    Str entry;
    if (!nextEntry(path, &at, &entry)) return notFound(name);
    Str exts = extensionList(sys.env(Sv("PATHEXT")));
    Names names{name, hasExtension(name), exts};

    Str remembered;  // a match that may not be run by itself: current folder or relative entry
    if (!sys.envHas(Sv("NoDefaultCurrentDirectoryInExePath"))) remembered = matchIn(sys, Sv(), names);
    do {
        Str match = matchIn(sys, entry, names);
        if (match.empty()) continue;
        if (!remembered.empty() && !sys.sameFile(remembered, match)) return notFound(name);
        if (pathIsAbs(match)) {
            *out = static_cast<Str&&>(match);
            return Error();
        }
        if (remembered.empty()) remembered = static_cast<Str&&>(match);
    } while (nextEntry(path, &at, &entry));
    return notFound(name);
}
