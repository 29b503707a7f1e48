#include "path.h"

#include <string.h>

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

namespace {

// pathClean on s itself: the cleaned text is never longer than what it has
// read, so it is written over the text as it goes.
void cleanInPlace(Str& s) {
    size_t n = s.size();
    char* b = s.resize(n);
    size_t vol = pathVolumeLen(s);
    for (size_t i = 0; i < vol; i++)
        if (b[i] == '/') b[i] = '\\';
    bool rooted = vol < n && isSep(b[vol]);
    size_t w = vol;
    if (rooted) b[w++] = '\\';
    const size_t base = w;  // what ".." never removes
    size_t dotdot = w;      // nor what lies before a kept ".."
    for (size_t r = vol; r < n;) {
        if (isSep(b[r])) {
            r++;
            continue;
        }
        size_t end = r;
        while (end < n && !isSep(b[end])) end++;
        Sv e(b + r, end - r);
        r = end;
        if (e.n == 1 && e[0] == '.') continue;
        bool up = e.n == 2 && e[0] == '.' && e[1] == '.';
        if (up) {
            if (w > dotdot) {  // the last element goes, with its separator
                while (w > dotdot && b[w - 1] != '\\') w--;
                if (w > base) w--;
                continue;
            }
            if (rooted) continue;  // nothing above a root
        }
        if (w > base) b[w++] = '\\';
        memmove(b + w, e.p, e.n);
        w += e.n;
        if (up) dotdot = w;
    }
    // A volume alone stays as it is; any other empty result is ".".
    if (w == base && !rooted && vol < n) b[w++] = '.';
    s.truncate(w);
    // A first element holding ":" would read as a drive.
    if (vol == 0 && !rooted) {
        size_t i = 0;
        while (i < w && b[i] != '\\' && b[i] != ':') i++;
        if (i < w && b[i] == ':') {
            b = s.resize(w + 2);
            memmove(b + 2, b, w);
            b[0] = '.', b[1] = '\\';
        }
    }
}

}  // namespace

Str pathClean(const Sv& path) {
    Str s(path);
    cleanInPlace(s);
    return s;
}

void pathJoinInto(Str* out, const std::initializer_list<Sv>& elems) {
    Str& s = *out;
    s.clear();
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
    if (!s.empty()) cleanInPlace(s);
}

// Kept out of line: each caller's call is smaller than its own copy of this.
[[gnu::noinline]] Str pathJoin(std::initializer_list<Sv> elems) {
    Str s;
    pathJoinInto(&s, elems);
    return s;
}

Str pathDir(const Sv& path) {
    size_t vol = pathVolumeLen(path);
    size_t i = path.n;
    while (i > vol && !isSep(path[i - 1])) i--;
    if (i == vol) return cat(path.sub(0, vol), ".");  // no folder named: the current one
    return pathClean(path.sub(0, i));
}

size_t extendedPath(char16_t* buf, size_t fullLen, size_t limit) {
    const char16_t* full = buf + extendedRoom;
    // Fewer units than the limit leave room for the NUL.
    if (fullLen < limit || fullLen < 4) return 0;
    bool share = full[0] == '\\' && full[1] == '\\';
    // The full path of a \\?\ or \\.\ path, whichever separators it was
    // written with, keeps that prefix.
    if (share ? (full[2] == '?' || full[2] == '.') && full[3] == '\\' : full[1] != ':' || full[2] != '\\') return 0;
    // The prefix goes over the room left in front, for a share over its first
    // "\" as well, and the result moves to the front. \\?\ is the first four
    // units of \\?\UNC, so one text serves both.
    const char prefix[] = "\\\\?\\UNC";
    size_t from = share ? 1 : 3, units = share ? 7 : 4;
    for (size_t i = 0; i < units; i++) buf[from + i] = char16_t(prefix[i]);
    size_t len = extendedRoom + fullLen - from;
    memmove(buf, buf + from, len * sizeof(char16_t));
    return len;
}
