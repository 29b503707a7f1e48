#include "path.h"

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isBareDrive(const Sv& e) { return e.n == 2 && e[1] == ':' && isLetter(e[0]); }

}  // namespace

size_t pathVolumeLen(const Sv& p) {
    if (p.n >= 2 && p[1] == ':' && isLetter(p[0])) return 2;
    // \\server\share: two separators, a server name, a separator, a share name.
    if (p.n >= 3 && isSep(p[0]) && isSep(p[1]) && !isSep(p[2])) {
        size_t i = 2;
        while (i < p.n && !isSep(p[i])) i++;
        if (i + 1 < p.n && !isSep(p[i + 1])) {
            i++;
            while (i < p.n && !isSep(p[i])) i++;
            return i;
        }
    }
    return 0;
}

bool pathIsAbs(const Sv& p) {
    size_t v = pathVolumeLen(p);
    if (v > 2) return true;
    return v == 2 && p.n > 2 && isSep(p[2]);
}

Str pathClean(const Sv& path) {
    size_t vol = pathVolumeLen(path);
    Str out;
    for (size_t i = 0; i < vol; i++) out.add(path[i] == '/' ? '\\' : path[i]);
    Sv rest = path.from(vol);
    if (rest.empty()) return out;

    bool rooted = isSep(rest[0]);
    if (rooted) out.add('\\');
    size_t base = out.size();  // the part ".." may never remove
    size_t kept = 0;           // elements after base, for ".." handling
    size_t i = 0;
    while (i < rest.n) {
        while (i < rest.n && isSep(rest[i])) i++;
        size_t start = i;
        while (i < rest.n && !isSep(rest[i])) i++;
        Sv e = rest.sub(start, i - start);
        if (e.empty() || e.eq(".")) continue;
        if (e.eq("..")) {
            size_t last = out.size();
            while (last > base && out[last - 1] != '\\') last--;
            bool prevIsDotDot = kept > 0 && Sv(out.c() + last, out.size() - last).eq("..");
            if (kept > 0 && !prevIsDotDot) {
                out.truncate(last > base ? last - 1 : base);
                kept--;
                continue;
            }
            if (rooted) continue;  // nothing above a root
        }
        if (out.size() > base) out.add('\\');
        out.add(e);
        kept++;
    }
    if (out.size() == base && !rooted) out.add('.');

    if (vol == 0 && !rooted) {
        size_t end = out.view().find('\\');
        if (out.view().sub(0, end).find(':') < end) return cat(".\\", out);
    }
    return out;
}

Str pathJoin(std::initializer_list<Sv> elems) {
    Str s;
    Sv prev;
    for (Sv e : elems) {
        if (e.empty()) continue;
        if (!s.empty()) {
            char last = s[s.size() - 1];
            if (isSep(last)) {
                // Two separators must never meet and turn the path into \\server.
                while (!e.empty() && isSep(e[0])) e = e.from(1);
            } else if (!isBareDrive(prev)) {
                s.add('\\');
            }
        }
        s.add(e);
        prev = e;
    }
    if (s.empty()) return s;
    return pathClean(s);
}

Str pathDir(const Sv& path) {
    size_t vol = pathVolumeLen(path);
    size_t i = path.n;
    while (i > vol && !isSep(path[i - 1])) i--;
    if (i == vol) return cat(path.sub(0, vol), ".");  // no folder named: the current one
    return pathClean(path.sub(0, i));
}
