// A growable array for element types that need no destructor (Str, plain
// structs). Its memory is kept for the process's life (runtime.h).
#pragma once
#include <new>
#include <type_traits>

#include "runtime.h"

template <class T>
class Vec {
public:
    Vec() = default;
    Vec(Vec&& o) noexcept : p_(o.p_), n_(o.n_), cap_(o.cap_) { o.p_ = nullptr, o.n_ = o.cap_ = 0; }
    Vec& operator=(Vec&& o) noexcept {
        p_ = o.p_, n_ = o.n_, cap_ = o.cap_;
        o.p_ = nullptr, o.n_ = o.cap_ = 0;
        return *this;
    }
    Vec(const Vec&) = delete;
    Vec& operator=(const Vec&) = delete;
    ~Vec() = default;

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
            T* p = static_cast<T*>(memAlloc(cap_ * sizeof(T)));
            for (size_t i = 0; i < n_; i++) new (p + i) T(static_cast<T&&>(p_[i]));
            p_ = p;
        }
        new (p_ + n_) T(static_cast<T&&>(v));
        n_++;
    }

private:
    static_assert(std::is_trivially_destructible<T>::value, "elements are never destroyed");
    T* p_ = nullptr;
    size_t n_ = 0;
    size_t cap_ = 0;
};
