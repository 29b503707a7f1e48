#include "clock.h"

#include <windows.h>

namespace {

LARGE_INTEGER freq, t0;
size_t seq;

}  // namespace

void clockStart() {
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
}

i64 nowMs() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return (c.QuadPart - t0.QuadPart) * 1000 / freq.QuadPart;
}

size_t nextSeq() { return seq++; }
