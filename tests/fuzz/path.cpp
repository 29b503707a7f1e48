// pathClean and pathJoin on arbitrary text, split at line feeds into 1-4
// elements: the output is in clean form, cleaning it again changes nothing,
// the volume stays, relative stays relative, ".." stops at a root, and a join
// is the clean of the concatenation wherever the join rules make it so. The
// whole text, taken as a full path, also goes through extendedPath: either
// as written, or exactly the full path behind its prefix.
#include "fuzz.h"
#include "path.h"
#include "utf.h"

namespace {

bool sep(char c) { return c == '\\' || c == '/'; }

bool bareDrive(const std::string& e) {
    return e.size() == 2 && e[1] == ':' && ((e[0] >= 'a' && e[0] <= 'z') || (e[0] >= 'A' && e[0] <= 'Z'));
}

bool relative(const std::string& p) { return pathVolumeLen(Exact(p).sv()) == 0 && (p.empty() || !sep(p[0])); }

std::string clean(const std::string& p) { return str(pathClean(Exact(p).sv())); }

std::string slashesTurned(std::string p) {
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

std::vector<std::string> elementsOf(const std::string& rest) {
    std::vector<std::string> out(1);
    for (char c : rest) {
        if (c == '\\')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// What every cleaned path looks like.
void checkForm(const std::string& out) {
    CHECK(out.find('/') == std::string::npos);
    size_t vol = pathVolumeLen(Exact(out).sv());
    // The only doubled backslash is the start of a UNC volume.
    size_t dbl = out.find("\\\\");
    if (vol > 2) {
        CHECK(dbl == 0);
        dbl = out.find("\\\\", 1);
    }
    CHECK(dbl == std::string::npos);
    std::string rest = out.substr(vol);
    if (rest.empty()) return;  // a bare volume, or the clean of ""
    bool rooted = rest[0] == '\\';
    if (rooted) {
        rest = rest.substr(1);
        if (rest.empty()) return;  // a root
    }
    CHECK(rest.back() != '\\');  // a trailing separator only on a root
    std::vector<std::string> el = elementsOf(rest);
    bool past = false;  // past the leading ".." elements
    for (size_t i = 0; i < el.size(); i++) {
        CHECK(!el[i].empty());
        if (el[i] == "..") {
            CHECK(!rooted);  // nothing climbs above a root
            CHECK(!past);    // an element followed by ".." would have gone
        } else {
            past = true;
        }
        // "." only alone (the current folder, of a drive for "C:.") or as the
        // guard in front of a relative first element with a colon.
        if (el[i] == ".")
            CHECK(i == 0 && !rooted && (el.size() == 1 || (vol == 0 && el[1].find(':') != std::string::npos)));
    }
}

void checkClean(const std::string& in) {
    std::string out = clean(in);
    checkForm(out);
    CHECK(clean(out) == out);
    CHECK(clean(slashesTurned(in)) == out);
    CHECK(out.empty() == in.empty());

    // The volume comes through as written (with "\" for "/"); a path without
    // one never gains one.
    size_t vol = pathVolumeLen(Exact(in).sv());
    CHECK(pathVolumeLen(Exact(out).sv()) == vol);
    CHECK(out.compare(0, vol, slashesTurned(in.substr(0, vol))) == 0);
    if (relative(in)) CHECK(relative(out));
    // A rooted input keeps its root, and ".." cannot take it away.
    if (in.size() > vol && sep(in[vol])) CHECK(out.size() > vol && out[vol] == '\\');
    if (pathIsAbs(Exact(in).sv())) CHECK(pathIsAbs(Exact(out).sv()));
}

Str join(const std::vector<std::string>& elems) {
    std::vector<Sv> e;
    std::vector<Exact> keep;
    e.reserve(elems.size());
    keep.reserve(elems.size());
    for (const std::string& x : elems) keep.emplace_back(x);
    for (const Exact& x : keep) e.push_back(x.sv());
    switch (e.size()) {
    case 1: return pathJoin({e[0]});
    case 2: return pathJoin({e[0], e[1]});
    case 3: return pathJoin({e[0], e[1], e[2]});
    default: return pathJoin({e[0], e[1], e[2], e[3]});
    }
}

void checkJoin(const std::vector<std::string>& elems) {
    std::string out = str(join(elems));
    std::vector<std::string> ne;  // the non-empty elements, the only ones that count
    for (const std::string& e : elems)
        if (!e.empty()) ne.push_back(e);
    if (ne.empty()) {
        CHECK(out.empty());
        return;
    }
    checkForm(out);
    CHECK(clean(out) == out);
    if (relative(ne[0])) CHECK(relative(out));
    // A UNC volume needs the first element to start with two separators:
    // separators of two elements that meet never make one.
    if (pathVolumeLen(Exact(out).sv()) > 2) CHECK(ne[0].size() >= 2 && sep(ne[0][0]) && sep(ne[0][1]));
    // The first element's volume stays.
    size_t vol = pathVolumeLen(Exact(ne[0]).sv());
    CHECK(out.compare(0, vol, slashesTurned(ne[0].substr(0, vol))) == 0);

    // Where no element but the last ends in a separator, the join is the clean
    // of the elements concatenated with "\", none after a bare drive.
    std::string cat;
    bool plain = true;
    for (size_t i = 0; i < ne.size(); i++) {
        cat += ne[i];
        if (i + 1 == ne.size()) break;
        if (sep(ne[i].back())) plain = false;
        if (!bareDrive(ne[i])) cat += '\\';
    }
    if (plain) CHECK(out == clean(cat));
}

// The form extendedPath must give a call with `limit` for the full path f:
// the empty text for "as written".
std::u16string expectedExtended(const std::u16string& f, size_t limit) {
    if (f.size() < limit || f.size() < 4) return u"";
    if (f[0] == '\\' && f[1] == '\\') {
        if ((f[2] == '?' || f[2] == '.') && f[3] == '\\') return u"";  // a device path
        return u"\\\\?\\UNC" + f.substr(1);
    }
    if (f[1] == ':' && f[2] == '\\') return u"\\\\?\\" + f;
    return u"";
}

void checkExtended(const std::string& text) {
    U16 full = toUtf16(Exact(text).sv());
    if (!full.ok()) return;
    const std::u16string f(full.ptr(), full.size());
    for (size_t limit : {folderCallLimit, fileCallLimit, f.size(), f.size() + 1}) {
        // Exactly the room and the full path: a read past them is caught.
        std::unique_ptr<char16_t[]> buf(new char16_t[extendedRoom + f.size()]);
        std::copy(f.begin(), f.end(), buf.get() + extendedRoom);
        size_t n = extendedPath(buf.get(), f.size(), limit);
        CHECK(std::u16string(buf.get(), n) == expectedExtended(f, limit));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReleaseAfterInput release;
    std::vector<std::string> elems = splitAt(data, size, '\n', 4);
    checkClean(std::string(reinterpret_cast<const char*>(data), size));
    checkExtended(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& e : elems) checkClean(e);
    checkJoin(elems);
    return 0;
}
