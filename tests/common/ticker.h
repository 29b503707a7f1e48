// Polling without yielding the processor. Under Wine every wait that ends by
// timing out, a Sleep too, also gives up the processor (sched_yield). A tool
// that polls with such waits yields hundreds of times a second, and on a
// loaded machine that keeps processes in other sessions off the processor
// for seconds: the children the programs start with CREATE_NO_WINDOW, Wine's
// conhost.exe and winemenubuilder.exe, each of which Wine starts in a session
// of its own, stalled that way until the run's bound. So a poll here waits
// for a timer that fires (a wait that succeeds does not yield) and asks
// whether a process has ended without waiting on it.
#pragma once
#include <windows.h>

#include "handle.h"

// A periodic tick: wait() returns at the next one.
class Ticker {
public:
    explicit Ticker(DWORD ms) : ms_(ms), timer_(CreateWaitableTimerW(nullptr, FALSE, nullptr)) {
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(ms) * 10000;
        if (timer_.valid() && !SetWaitableTimer(timer_.get(), &due, static_cast<LONG>(ms), nullptr, nullptr, FALSE))
            timer_.close();
    }
    // The timer, signalled at each tick; null when it could not be made.
    HANDLE handle() const { return timer_.valid() ? timer_.get() : nullptr; }
    void wait() const {
        // Bounded all the same; without a timer, a plain sleep.
        if (!timer_.valid() || WaitForSingleObject(timer_.get(), ms_ * 20) == WAIT_FAILED) Sleep(ms_);
    }

private:
    DWORD ms_;
    KernelHandle timer_;
};

// Whether the process has ended, without waiting on it: its exit time is set
// once it has (its exit code may be STILL_ACTIVE's value).
inline bool processEnded(HANDLE process) {
    FILETIME created, ended, kernel, user;
    return GetProcessTimes(process, &created, &ended, &kernel, &user) && (ended.dwLowDateTime || ended.dwHighDateTime);
}
