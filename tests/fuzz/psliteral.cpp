// psEsc and fillScript on arbitrary text: the product's two PowerShell scripts,
// filled with escaped values, read back by PowerShell's single-quoted literal
// rules, give each value back exactly and leave the script text around the
// literals as written. The input is split at NUL bytes (which no path holds)
// into up to four values.
#include "fuzz.h"
#include "scripts.h"
#include "powershell.h"
#include "utf.h"

namespace {

// The product's own templates, so that a change to them is fuzzed as it stands.
const std::string shortcut(shortcutScript.p, shortcutScript.n);
const std::string removal(removalScript.p, removalScript.n);

// The five characters PowerShell takes for a single quote.
bool quoteChar(uint32_t c) { return c == 0x27 || (c >= 0x2018 && c <= 0x201B); }

// A script as PowerShell's tokenizer sees it: the text outside the
// single-quoted literals (one piece more than there are literals) and the
// value of each literal.
template <class Text>
struct Reading {
    std::vector<Text> outside{Text()};
    std::vector<Text> literals;
    bool closed = true;  // false when the last literal never ends
};

// One character of a text: its code point and where it stands.
struct Char {
    uint32_t cp;
    size_t at, len;
};

// Reads src, cut into chars: outside a literal a quote character opens one;
// inside, a quote character ends it unless the next is also one, and then
// the pair stands for one quote (PowerShell keeps the second).
template <class Text>
Reading<Text> read(const Text& src, const std::vector<Char>& chars) {
    Reading<Text> r;
    for (size_t i = 0; i < chars.size(); i++) {
        if (!quoteChar(chars[i].cp)) {
            r.outside.back().append(src, chars[i].at, chars[i].len);
            continue;
        }
        Text lit;
        bool ended = false;
        for (i++; i < chars.size(); i++) {
            if (quoteChar(chars[i].cp)) {
                if (i + 1 < chars.size() && quoteChar(chars[i + 1].cp)) {
                    i++;
                    lit.append(src, chars[i].at, chars[i].len);
                    continue;
                }
                ended = true;
                break;
            }
            lit.append(src, chars[i].at, chars[i].len);
        }
        r.literals.push_back(lit);
        r.outside.emplace_back();
        if (!ended) r.closed = false;
    }
    return r;
}

// UTF-8 characters; a byte that starts no well-formed sequence is a character
// of its own, as toUtf16 turns it into one U+FFFD.
Reading<std::string> readUtf8(const std::string& s) {
    std::vector<Char> chars;
    chars.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        size_t len = refDecode(s, i, &cp);
        if (len == 0) cp = 0xFFFD, len = 1;
        chars.push_back({cp, i, len});
        i += len;
    }
    return read(s, chars);
}

// The units PowerShell really receives.
std::u16string units(const std::string& s) {
    U16 u = toUtf16(Exact(s).sv());
    CHECK(u.ok());
    return std::u16string(u.ptr(), u.size());
}

Reading<std::u16string> readUtf16(const std::string& s) {
    std::u16string u = units(s);
    std::vector<Char> chars;
    chars.reserve(u.size());
    for (size_t i = 0; i < u.size(); i++) chars.push_back({u[i], i, 1});
    return read(u, chars);
}

// "%s" in tmpl replaced by the values in order, written apart from fill.
std::string substitute(const std::string& tmpl, const std::vector<std::string>& values, size_t* next) {
    std::string out;
    for (size_t i = 0; i < tmpl.size(); i++) {
        if (tmpl.compare(i, 2, "%s") == 0 && *next < values.size()) {
            out += values[(*next)++];
            i++;
        } else {
            out += tmpl[i];
        }
    }
    return out;
}

Str escaped(const Sv& v) {
    Str out;
    psEsc(out, v);
    return out;
}

Str fillWith(const std::string& tmpl, const std::vector<std::string>& values) {
    Exact t(tmpl);
    std::vector<Exact> keep(values.begin(), values.end());
    if (keep.size() == 2) return fillScript(t.sv(), {keep[0].sv(), keep[1].sv()});
    return fillScript(t.sv(), {keep[0].sv(), keep[1].sv(), keep[2].sv(), keep[3].sv()});
}

void checkScript(const std::string& tmpl, const std::vector<std::string>& values) {
    std::string script = str(fillWith(tmpl, values));

    Reading<std::string> t = readUtf8(tmpl), got = readUtf8(script);
    CHECK(got.closed);
    CHECK(got.literals.size() == t.literals.size());
    CHECK(got.outside == t.outside);
    size_t next = 0;
    std::vector<std::string> want;
    for (const std::string& lit : t.literals) want.push_back(substitute(lit, values, &next));
    CHECK(next == values.size());  // every value went into a literal
    CHECK(got.literals == want);

    Reading<std::u16string> g16 = readUtf16(script);
    CHECK(g16.closed);
    CHECK(g16.literals.size() == want.size());
    for (size_t i = 0; i < want.size(); i++) CHECK(g16.literals[i] == units(want[i]));
    CHECK(g16.outside.size() == t.outside.size());
    for (size_t i = 0; i < t.outside.size(); i++) CHECK(g16.outside[i] == units(t.outside[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReleaseAfterInput release;
    std::string whole(reinterpret_cast<const char*>(data), size);
    // The whole input as one literal, NUL bytes and all.
    Reading<std::string> one = readUtf8("'" + str(escaped(Sv(reinterpret_cast<const char*>(data), size))) + "'");
    CHECK(one.closed);
    CHECK(one.literals.size() == 1 && one.literals[0] == whole);
    CHECK(one.outside[0].empty() && one.outside[1].empty());

    std::vector<std::string> v = splitAt(data, size, '\0', 4);
    v.resize(4);
    checkScript(shortcut, v);
    checkScript(removal, {v[0], v[1]});

    // Each value goes in as its escaped form, "%s" in it included;
    // placeholders without a value stay, values without a placeholder are
    // dropped.
    std::vector<Exact> keep(v.begin(), v.end());
    std::vector<Sv> s;
    s.reserve(keep.size());
    for (const Exact& x : keep) s.push_back(x.sv());
    std::vector<std::string> e;
    e.reserve(s.size());
    for (const Sv& x : s) e.push_back(str(escaped(x)));
    CHECK(str(fillScript("<%s|%s>", {s[0], s[1]})) == "<" + e[0] + "|" + e[1] + ">");
    CHECK(str(fillScript("%s%s%s", {s[2]})) == e[2] + "%s%s");
    CHECK(str(fillScript("[%s]", {s[3], s[0]})) == "[" + e[3] + "]");
    return 0;
}
