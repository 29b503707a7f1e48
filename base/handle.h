// The owner of a system handle. Portable, so that the test tools and the
// unit tests take it without windows.h: a handle is an opaque pointer (a
// HANDLE), closed by closeHandle (handle_win.cpp: CloseHandle).
#pragma once
#include <stdint.h>

using Handle = void*;

// Closes h; false when the system refused.
bool closeHandle(Handle h);

// Owner of a handle, closed once; Invalid is the value that means "none".
template <Handle (*Invalid)()>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle h) : h_(h) {}
    Owned(Owned&& o) noexcept : h_(o.h_) { o.h_ = Invalid(); }
    // Closes what it held and takes o's handle.
    Owned& operator=(Owned&& o) noexcept {
        if (this != &o) {
            close();
            h_ = o.h_;
            o.h_ = Invalid();
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { close(); }
    Handle get() const { return h_; }
    bool valid() const { return h_ != Invalid(); }
    // Closes now; false when the system refused.
    bool close() {
        bool ok = true;
        if (valid()) ok = closeHandle(h_);
        h_ = Invalid();
        return ok;
    }

private:
    Handle h_ = Invalid();
};

inline Handle nullHandle() { return nullptr; }
inline Handle badHandle() { return reinterpret_cast<Handle>(intptr_t(-1)); }  // INVALID_HANDLE_VALUE
using FileHandle = Owned<badHandle>;     // CreateFileW fails with INVALID_HANDLE_VALUE
using KernelHandle = Owned<nullHandle>;  // processes, threads: null when none
