#include "search.h"

#include "env.h"
#include "path.h"
#include "status.h"
#include "vec.h"

namespace {

Error notFound(const Sv& name) { return fail("exec", name, errorFileNotFound); }

// Appends the entries of path to *folders: split at ";" outside double
// quotes, quotes removed, empty ones skipped. Returns how many it appended.
size_t addPathEntries(Vec<Str>* folders, const Sv& path) {
    size_t before = folders->size();
    Str entry;
    auto endEntry = [&] {
        if (!entry.empty()) folders->push(static_cast<Str&&>(entry));
    };
    bool quoted = false;
    for (size_t i = 0; i < path.n; i++) {
        char c = path[i];
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            endEntry();
        else
            entry.add(c);
    }
    endEntry();
    return folders->size() - before;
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

// The file names to try in each folder: name itself when it has an
// extension, then name with each PATHEXT item (lower-cased, empty items
// dropped, "." added where missing). Extensions are ASCII in practice, and
// the file system matches names without regard to case anyway; ASCII keeps
// the Unicode table out of the programs that need no more.
Vec<Str> fileNames(const Sv& name, const Sv& pathext) {
    Sv exts = pathext.empty() ? Sv(".com;.exe;.bat;.cmd") : pathext;
    Vec<Str> names;
    if (hasExtension(name)) names.push(Str(name));
    size_t i = 0;
    while (i < exts.n) {
        size_t end = exts.find(';', i);
        Sv ext = exts.sub(i, end - i);
        i = end + 1;
        if (ext.empty()) continue;
        Str file(name);
        if (ext[0] != '.') file.add('.');
        for (size_t k = 0; k < ext.n; k++) {
            char c = ext[k];
            file.add(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
        names.push(static_cast<Str&&>(file));
    }
    return names;
}

// Whether one of the file names in folder is a file: the first that is
// stays in *candidate. The empty folder stands for the current one, whose
// candidates stay relative; a PATH entry is never empty.
bool matchIn(const Sv& folder, const Vec<Str>& names, Str* candidate) {
    for (const Str& file : names) {
        pathJoinInto(candidate, {folder, file});
        bool isFolder;  // set when the status succeeds, read only then
        if (!fileStatus(*candidate, &isFolder) && !isFolder) return true;
    }
    return false;
}

}  // namespace

Error findProgram(const Sv& name, Str* out) {
    // The folders in their order: the current one first, as the empty folder,
    // unless the environment defines NoDefaultCurrentDirectoryInExePath; then
    // each PATH entry.
    Vec<Str> folders;
    if (!envHas(Sv("NoDefaultCurrentDirectoryInExePath"))) folders.push(Str());
    // Only a match through PATH can be returned: without an entry there is none.
    if (addPathEntries(&folders, envGet(Sv("PATH"))) == 0) return notFound(name);
    Vec<Str> names = fileNames(name, envGet(Sv("PATHEXT")));

    // Every probe is made in this one buffer, however many entries and
    // extensions the environment holds (runtime.h).
    Str candidate;
    // The first match, as a copy, since the next probe writes over the
    // candidate. Returned only when it is absolute; a relative one (current
    // folder or relative entry) makes any later match that is another file
    // fail the search.
    Str remembered;
    for (const Str& folder : folders) {
        if (!matchIn(folder, names, &candidate)) continue;
        if (remembered.empty())
            remembered.add(candidate);
        else if (!sameFile(remembered, candidate))
            break;
        if (pathIsAbs(candidate)) {
            *out = static_cast<Str&&>(candidate);
            return Error();
        }
    }
    return notFound(name);
}
