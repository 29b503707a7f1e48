#include "path.h"

#include <string.h>

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isBareDrive(const Sv& e) { return e.n == 2 && e[1] == ':' && isLetter(e[0]); }

// Index of the first separator at or after i, or the length.
size_t nextSep(const Sv& p, size_t i) {
    while (i < p.n && !isSep(p[i])) i++;
    return i;
}

}  // namespace

size_t pathVolumeLen(const Sv& p) {
    if (p.n >= 2 && p[1] == ':' && isLetter(p[0])) return 2;
    // \\server\share: two separators, a server name, a separator, a share name.
    if (p.n < 3 || !isSep(p[0]) || !isSep(p[1])) return 0;
    size_t server = nextSep(p, 2);
    if (server == 2 || server == p.n) return 0;
    size_t share = nextSep(p, server + 1);
    return share == server + 1 ? 0 : share;
}

bool pathIsAbs(const Sv& p) {
    size_t v = pathVolumeLen(p);
    if (v > 2) return true;
    return v == 2 && p.n > 2 && isSep(p[2]);
}

namespace {

// pathClean on s itself: the cleaned text is never longer than what it has
// read, so it is written over the text as it goes. "/" turns into "\" first,
// so that the rest compares against one separator.
void cleanInPlace(Str& s) {
    size_t n = s.size();
    char* b = s.resize(n);
    for (size_t i = 0; i < n; i++)
        if (b[i] == '/') b[i] = '\\';
    size_t vol = pathVolumeLen(s);
    bool rooted = vol < n && b[vol] == '\\';
    const size_t base = vol + rooted;  // what ".." never removes
    size_t w = base;
    size_t dotdot = w;  // nor what lies before a kept ".."
    // Each element is copied as it is read, with its separator in front, and
    // taken back when it turns out empty, "." or a ".." that removes one.
    for (size_t r = w; r < n; r++) {
        size_t mark = w;
        if (w > base) b[w++] = '\\';
        size_t start = w;
        while (r < n && b[r] != '\\') b[w++] = b[r++];
        Sv element(b + start, w - start);
        if (element.empty() || element.eq(".")) {
            w = mark;
        } else if (element.eq("..")) {
            if (mark > dotdot) {  // the last element goes, with its separator
                w = mark;
                while (w > dotdot && b[w - 1] != '\\') w--;
                if (w > base) w--;
            } else if (rooted) {  // nothing above a root
                w = mark;
            } else {
                dotdot = w;
            }
        }
    }
    // A volume alone stays as it is; any other empty result is ".".
    if (w == vol && vol < n) b[w++] = '.';
    s.truncate(w);
    // A first element holding ":" would read as a drive.
    if (base == 0) {
        size_t first = Sv(b, w).find('\\');
        if (Sv(b, first).find(':') < first) {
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
    bool afterDrive = false;  // the element before is a bare drive
    for (const Sv& e : elems) {
        const char* p = e.p;
        size_t n = e.n;
        if (n == 0) continue;
        if (!s.empty()) {
            if (isSep(s[s.size() - 1])) {
                // Two separators must never meet and turn the path into \\server.
                while (n > 0 && isSep(*p)) p++, n--;
            } else if (!afterDrive) {
                s.add('\\');
            }
        }
        Sv part(p, n);
        afterDrive = isBareDrive(part);
        s.add(part);
    }
    if (!s.empty()) cleanInPlace(s);
}

Str pathJoin(std::initializer_list<Sv> elems) {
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
    // \\?\ goes in front of C:\x, and \\?\UNC in place of the first "\" of
    // \\server\share\x: in the room in front of the full path. The result
    // then moves to the front of buf.
    Sv prefix = share ? Sv("\\\\?\\UNC") : Sv("\\\\?\\");
    size_t replaced = share ? 1 : 0;
    char16_t* start = buf + extendedRoom + replaced - prefix.n;
    for (size_t i = 0; i < prefix.n; i++) start[i] = char16_t(prefix[i]);
    size_t len = prefix.n + fullLen - replaced;
    memmove(buf, start, len * sizeof(char16_t));
    return len;
}

size_t callLimit(FileCall call) { return call == FileCall::createDirectory ? folderCallLimit : fileCallLimit; }

const char16_t* callPath(const char16_t* plain, char16_t* buf, size_t fullLen, size_t limit) {
    // A path the system cannot resolve goes as written too.
    size_t n = fullLen ? extendedPath(buf, fullLen, limit) : 0;
    if (!n) return plain;
    buf[n] = 0;
    return buf;
}
