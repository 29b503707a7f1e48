#include "clock.h"

#include <windows.h>

namespace {

unsigned long long t0;
size_t seq;

unsigned long long systemNow() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

void clockStart() { t0 = systemNow(); }

i64 nowTicks() { return ticksOf(systemNow()); }

i64 nowMs() { return nowTicks() / 10000; }

i64 ticksOf(unsigned long long fileTime) { return static_cast<i64>(fileTime - t0); }

size_t nextSeq() { return seq++; }
