// The primitives that the compiler emits calls to, for programs without a C
// runtime. The compiler makes some of these calls itself, after link-time
// optimisation has decided what the program keeps, so this file is built
// without it (windows.cmake): each function stays in a section of its own,
// which the link keeps only where a call needs it.
#include <stddef.h>

// GCC calls __main from main to run static constructors. The programs have
// none, so there is nothing to do.
extern "C" void __main() {}  // NOLINT(bugprone-reserved-identifier): the name is GCC's

// The compiler turns struct copies and clears into calls to these four, and
// the build keeps it from turning these loops back into calls to themselves.
extern "C" {

// Our parameter names, not string.h's reserved ones.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
void* memcpy(void* dst, const void* src, size_t n) {
    auto d = static_cast<unsigned char*>(dst);
    auto s = static_cast<const unsigned char*>(src);
    while (n--) *d++ = *s++;
    return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
    auto d = static_cast<unsigned char*>(dst);
    auto s = static_cast<const unsigned char*>(src);
    if (d < s) {
        while (n--) *d++ = *s++;
    } else {
        while (n--) d[n] = s[n];
    }
    return dst;
}

void* memset(void* dst, int c, size_t n) {
    auto d = static_cast<unsigned char*>(dst);
    while (n--) *d++ = static_cast<unsigned char>(c);
    return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
    auto x = static_cast<const unsigned char*>(a);
    auto y = static_cast<const unsigned char*>(b);
    for (; n; n--, x++, y++)
        if (*x != *y) return *x - *y;
    return 0;
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

}  // extern "C"
