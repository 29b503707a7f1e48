// Text inside the programs: UTF-8 bytes. const Sv& borrows, Str holds.
#pragma once
#include <type_traits>

#include "runtime.h"

// A borrowed run of bytes. Built from a literal, a Str, or explicitly from a
// pointer and a length; never implicitly from a raw pointer.
struct Sv {
    const char* p = "";
    size_t n = 0;

    constexpr Sv() = default;
    constexpr Sv(const char* data, size_t len) : p(data), n(len) {}
    template <size_t N>
    constexpr Sv(const char (&lit)[N]) : p(lit), n(N - 1) {}
    // A NUL-terminated text of unknown length.
    static Sv ofCString(const char* s);

    bool empty() const { return n == 0; }
    char operator[](size_t i) const { return p[i]; }
    Sv sub(size_t from, size_t len) const { return Sv(p + from, len); }
    Sv from(size_t i) const { return Sv(p + i, n - i); }
    bool eq(const Sv& o) const;
    // Index of the first c at or after `from`, or n when there is none.
    size_t find(char c, size_t from = 0) const;
};

// A growable UTF-8 text, always followed by a NUL byte so that cString() can
// be handed on. Its bytes are kept for the process's life (runtime.h), so it
// needs no destructor. Move-only, since two texts appending to one block
// would write over each other: a copy is Str(text). It is handed to anything
// that takes a const Sv& as its own view, without a copy.
class Str {
public:
    Str() = default;
    explicit Str(const Sv& s) { add(s); }
    Str(Str&& o) noexcept : v_(o.v_), cap_(o.cap_) { o.v_ = Sv(), o.cap_ = 0; }
    Str& operator=(Str&& o) noexcept {
        v_ = o.v_, cap_ = o.cap_;
        o.v_ = Sv(), o.cap_ = 0;
        return *this;
    }
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;
    ~Str() = default;

    // The bytes, followed by a NUL.
    const char* cString() const { return v_.p; }
    size_t size() const { return v_.n; }
    bool empty() const { return v_.n == 0; }
    char operator[](size_t i) const { return v_.p[i]; }
    operator const Sv&() const { return v_; }
    bool eq(const Sv& o) const { return v_.eq(o); }

    Str& add(const Sv& text);
    Str& add(char ch);
    // Makes the text n bytes long and returns its bytes; those past the old
    // end are the caller's to write.
    char* resize(size_t n);
    void truncate(size_t n) {
        if (n < v_.n) v_.n = n, buf()[n] = 0;
    }
    // Empties the text and keeps its block for the next one.
    void clear() { truncate(0); }

private:
    // Without a block of its own (cap_ 0) the text is the empty literal.
    char* buf() { return const_cast<char*>(v_.p); }
    void reserve(size_t n);
    Sv v_;
    size_t cap_ = 0;
};
static_assert(std::is_trivially_destructible<Str>::value, "a text's bytes are kept for the process's life");

// The texts one after the other, in one text. Two have a function of their
// own: with defaults for them too, the launcher's code takes a 512-byte step more.
Str cat(const Sv& a, const Sv& b);
Str cat(const Sv& a, const Sv& b, const Sv& c, const Sv& d = Sv(), const Sv& e = Sv());

// Decimal digits of n.
Str decimal(uint32_t n);
