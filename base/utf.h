// Conversion between the programs' UTF-8 and the UTF-16 that Windows takes.
#pragma once
#include "str.h"

// NUL-terminated UTF-16 units in one block of their own, or nothing when the
// conversion failed. The block is kept for the process's life (runtime.h).
// Move-only.
class U16 {
public:
    U16() = default;
    // Room for n units and the terminator, the units left for the caller to
    // write; size() is n until setSize().
    explicit U16(size_t n);
    U16(U16&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr, o.n_ = 0; }
    U16& operator=(U16&&) = delete;
    U16(const U16&) = delete;
    U16& operator=(const U16&) = delete;
    ~U16() = default;

    bool ok() const { return p_ != nullptr; }
    // Address of the first unit, or null after a failed conversion.
    const char16_t* ptr() const { return p_; }
    char16_t* data() { return p_; }
    // Units before the terminator.
    size_t size() const { return n_; }
    // Ends the text after its first n units (n no more than the room).
    void setSize(size_t n) { n_ = n, p_[n] = 0; }

private:
    friend U16 toUtf16(const Sv& text);
    // Units already written and terminated.
    U16(char16_t* p, size_t n) : p_(p), n_(n) {}
    char16_t* p_ = nullptr;
    size_t n_ = 0;
};

// Length of the valid UTF-8 sequence at s[i] and its code point in *cp, or 0
// when s[i] does not begin one. An encoded lone surrogate (ED A0 80..ED BF BF)
// counts as valid, since texts read from Windows may hold one.
size_t utf8Decode(const Sv& s, size_t i, uint32_t* cp);

// Appends the UTF-8 form of cp (surrogates included, as three bytes).
void utf8Append(Str& out, uint32_t cp);

// UTF-8 to UTF-16. Fails when the text holds a NUL byte. ED A0 80..ED BF BF
// (an encoded lone surrogate, as texts read from Windows may hold) becomes
// that one unit; every other byte that does not begin a valid sequence
// becomes U+FFFD.
U16 toUtf16(const Sv& text);

// toUtf16 into a buffer of the caller's with room for text.n units and the
// terminator (no sequence gives more units than it has bytes), for a text
// known to hold no NUL byte; returns the units before the terminator.
size_t toUtf16At(const Sv& text, char16_t* out);

// UTF-16 to UTF-8. A lone surrogate is encoded as its three bytes, so that
// toUtf16 gives back exactly the units that Windows handed over.
Str fromUtf16(const char16_t* s, size_t n);

// fromUtf16's bytes appended to out.
void addUtf16(Str& out, const char16_t* s, size_t n);
