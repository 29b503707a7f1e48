// A growable array on the program heap, for element types that may be moved
// bitwise (Str, plain structs, handles of our own).
#pragma once
#include <new>

#include "mem.h"

template <class T>
class Vec {
public:
    Vec() = default;
    Vec(Vec&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.p_ = nullptr; o.n_ = o.cap_ = 0; }
    Vec& operator=(Vec&& o) noexcept {
        if (this != &o) { drop(); p_ = o.p_, n_ = o.n_, cap_ = o.cap_; o.p_ = nullptr; o.n_ = o.cap_ = 0; }
        return *this;
    }
    Vec(const Vec&) = delete;
    Vec& operator=(const Vec&) = delete;
    ~Vec() { drop(); }

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T& operator[](size_t i) { return p_[i]; }
    const T& operator[](size_t i) const { return p_[i]; }
    T* begin() { return p_; }
    T* end() { return p_ + n_; }
    const T* begin() const { return p_; }
    const T* end() const { return p_ + n_; }

    void push(T&& v) {
        if (n_ == cap_) {
            cap_ = cap_ ? cap_ * 2 : 8;
            // Moving by bytes is sound for the element types listed above.
            p_ = static_cast<T*>(memRealloc(p_, cap_ * sizeof(T)));
        }
        new (p_ + n_) T(static_cast<T&&>(v));
        n_++;
    }
    void pop() { p_[--n_].~T(); }

private:
    void drop() {
        while (n_) pop();
        memFree(p_);
        p_ = nullptr;
        cap_ = 0;
    }
    T* p_ = nullptr;
    size_t n_ = 0;
    size_t cap_ = 0;
};
