#include "search.h"

#include "env.h"
#include "path.h"
#include "status.h"

namespace {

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

// Whether the last element of name holds a ".".
bool hasExtension(const Sv& name) {
    for (size_t i = name.n; i > 0; i--) {
        char c = name[i - 1];
        if (c == '\\' || c == '/') return false;
        if (c == '.') return true;
    }
    return false;
}

// The file names to try in each folder, each followed by ";": name itself
// when it has an extension, then name with each PATHEXT item (lower-cased,
// empty items dropped, "." added where missing). Extensions are ASCII in
// practice, and the file system matches names without regard to case
// anyway; ASCII keeps the Unicode table out of the programs that need no more.
Str fileNames(const Sv& name, const Sv& pathext) {
    Sv exts = pathext.empty() ? Sv(".com;.exe;.bat;.cmd") : pathext;
    Str out;
    if (hasExtension(name)) out.add(name).add(';');
    // One pass over the characters, the end read as a last ";": smaller than
    // a search for each item's end.
    bool first = true;  // at the first character of an item
    for (size_t i = 0; i <= exts.n; i++) {
        char c = i < exts.n ? exts[i] : ';';
        if (c == ';') {
            if (!first) out.add(';');
            first = true;
            continue;
        }
        if (first) {
            out.add(name);
            if (c != '.') out.add('.');
            first = false;
        }
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
        out.add(c);
    }
    return out;
}

// Whether one of the file names in folder is a file: the first that is
// stays in *candidate. An empty folder stands for the current one, whose
// candidates stay relative; a PATH entry is never empty.
bool matchIn(const Sv& folder, const Sv& names, Str* candidate) {
    for (size_t i = 0; i < names.n;) {
        size_t end = names.find(';', i);
        pathJoinInto(candidate, {folder, names.sub(i, end - i)});
        i = end + 1;
        bool isFolder;  // set when the status succeeds, read only then
        if (!fileStatus(*candidate, &isFolder) && !isFolder) return true;
    }
    return false;
}

}  // namespace

Error findProgram(const Sv& name, Str* out) {
    Str path = envGet(Sv("PATH"));
    size_t at = 0;
    Str entry;
    if (!nextEntry(path, &at, &entry)) return notFound(name);
    Str names = fileNames(name, envGet(Sv("PATHEXT")));

    // Every probe is made in this one buffer, however many entries and
    // extensions the environment holds (runtime.h).
    Str candidate;
    Str remembered;  // a match that may not be run by itself: current folder or relative entry
    // The current folder first, unless the variable forbids it: the empty
    // folder, whose candidates stay relative, so that a match is remembered.
    // One loop for it and the PATH entries keeps one copy of the handling.
    bool current = !envHas(Sv("NoDefaultCurrentDirectoryInExePath"));
    for (;;) {
        if (matchIn(current ? Sv() : Sv(entry), names, &candidate)) {
            // The first match is remembered (as a copy, since the next probe
            // writes over the candidate) even when it is returned right away.
            if (remembered.empty())
                remembered.add(candidate);
            else if (!sameFile(remembered, candidate))
                break;
            if (pathIsAbs(candidate)) {
                *out = static_cast<Str&&>(candidate);
                return Error();
            }
        }
        if (current)
            current = false;
        else if (!nextEntry(path, &at, &entry))
            break;
    }
    return notFound(name);
}
