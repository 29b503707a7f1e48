// toUtf16 on arbitrary bytes and fromUtf16 on arbitrary units, each against a
// reference conversion written here.
#include "fuzz.h"
#include "utf.h"

namespace {

// UTF-8 of units as the product's contract reads them: a high surrogate
// directly followed by a low one is one code point, any other surrogate is
// encoded alone.
std::string refFromUnits(const std::vector<char16_t>& u) {
    std::string o;
    for (size_t i = 0; i < u.size(); i++) {
        uint32_t cp = u[i];
        if (isHigh(cp) && i + 1 < u.size() && isLow(u[i + 1])) {
            cp = 0x10000 + (cp - 0xD800) * 0x400 + (u[i + 1] - 0xDC00);
            i++;
        }
        o += refEncode(cp);
    }
    return o;
}

std::vector<char16_t> unitsOf(const U16& u) { return std::vector<char16_t>(u.ptr(), u.ptr() + u.size()); }

void checkToUtf16(const std::string& in) {
    U16 u = toUtf16(Exact(in).sv());
    if (in.find('\0') != std::string::npos) {
        CHECK(!u.ok());
        CHECK(u.ptr() == nullptr);
        return;
    }
    CHECK(u.ok());
    CHECK(u.ptr() != nullptr);
    CHECK(u.ptr()[u.size()] == 0);
    for (size_t i = 0; i < u.size(); i++) CHECK(u.ptr()[i] != 0);

    // Expected units: each well-formed sequence gives its code point (two
    // units above U+FFFF), each byte that starts none gives one U+FFFD.
    std::vector<char16_t> want;
    bool wellFormed = true;
    bool encodedPair = false;  // an encoded high surrogate right before an encoded low one
    uint32_t prev = 0;
    for (size_t i = 0; i < in.size();) {
        uint32_t cp = 0;
        size_t len = refDecode(in, i, &cp);
        if (len == 0) {
            want.push_back(0xFFFD);
            wellFormed = false;
            prev = 0xFFFD;
            i++;
            continue;
        }
        if (cp >= 0x10000) {
            want.push_back(char16_t(0xD800 + (cp - 0x10000) / 0x400));
            want.push_back(char16_t(0xDC00 + (cp - 0x10000) % 0x400));
        } else {
            want.push_back(char16_t(cp));
        }
        if (isHigh(prev) && isLow(cp)) encodedPair = true;
        prev = cp;
        i += len;
    }
    CHECK(u.size() == want.size());
    CHECK(unitsOf(u) == want);

    std::string back = str(fromUtf16(u.ptr(), u.size()));
    CHECK(back == refFromUnits(want));
    // Two encoded surrogates that make a pair come back as the one four-byte
    // sequence, as UTF-16 cannot tell them apart; everything else well formed
    // comes back as it was.
    if (wellFormed && !encodedPair) CHECK(back == in);
}

void checkFromUtf16(const std::vector<char16_t>& units) {
    std::unique_ptr<char16_t[]> exact(new char16_t[units.size()]);
    for (size_t i = 0; i < units.size(); i++) exact[i] = units[i];
    std::string out = str(fromUtf16(exact.get(), units.size()));
    CHECK(out == refFromUnits(units));

    // The output is well formed, and a surrogate in it is a lone one: a proper
    // pair must have become four bytes.
    uint32_t prev = 0;
    for (size_t i = 0; i < out.size();) {
        uint32_t cp = 0;
        size_t len = refDecode(out, i, &cp);
        CHECK(len != 0);
        CHECK(!(isHigh(prev) && isLow(cp)));
        prev = cp;
        i += len;
    }

    U16 again = toUtf16(Exact(out).sv());
    bool hasNul = false;
    for (char16_t c : units) hasNul |= c == 0;
    if (hasNul) {
        CHECK(!again.ok());
        return;
    }
    CHECK(again.ok());
    CHECK(unitsOf(again) == units);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReleaseAfterInput release;
    checkToUtf16(std::string(reinterpret_cast<const char*>(data), size));
    // The same bytes read as little-endian units; an odd last byte is left out.
    std::vector<char16_t> units;
    for (size_t i = 0; i + 1 < size; i += 2) units.push_back(char16_t(data[i] | data[i + 1] << 8));
    checkFromUtf16(units);
    return 0;
}
