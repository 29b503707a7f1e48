#include "chrome.h"

#include "env.h"
#include "lowercase.h"
#include "path.h"
#include "search.h"
#include "status.h"

namespace {

// The variables naming the folders Chrome installs under, in order of preference.
constexpr Sv chromeBases[] = {"PROGRAMFILES", "PROGRAMFILES(X86)", "LOCALAPPDATA"};

bool holds(const Vec<Str>& set, const Sv& key) {
    for (const Str& k : set)
        if (k.eq(key)) return true;
    return false;
}

}  // namespace

Vec<Str> chromeCandidates() {
    Vec<Str> out;
    for (const Sv& var : chromeBases) {
        Str base = envGet(var);
        if (!base.empty()) out.push(pathJoin({base, "Google\\Chrome\\Application\\chrome.exe"}));
    }
    Str found;
    if (!findProgram("chrome.exe", &found)) out.push(static_cast<Str&&>(found));
    return out;
}

Str findChrome() {
    Vec<Str> candidates = chromeCandidates();
    // Paths on Windows compare without regard to case: test each place once.
    Vec<Str> seen;
    for (Str& c : candidates) {
        Str key = lowerCase(c);
        if (holds(seen, key)) continue;
        seen.push(static_cast<Str&&>(key));
        bool folder = false;
        if (fileStatus(c, &folder) || folder) continue;
        return static_cast<Str&&>(c);
    }
    return Str();
}
