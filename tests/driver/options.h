// What the driver's command line asks for (main.cpp reads it).
#pragma once
#include <string>
#include <vector>

#include "clock.h"
#include "env.h"

// How to answer one box: after hold ms from when it was first seen, press
// the button with control id id.
struct Answer {
    int hold = 0;
    int id = 0;
};

struct Options {
    std::wstring out, cwd, shots;
    i64 timeoutMs = 60000;
    // How often the job and the windows are looked at. Each look asks Wine's server for the job's
    // processes and the windows, about 1.5 ms of processor time: every 15 ms, that took a tenth of
    // a core for as long as a program ran. The job's port still tells each start and end at once;
    // a box waits at most a tick to be seen, which a measurement asks to be short.
    i64 tickMs = 50;
    bool stdoutPipe = false;
    std::vector<EnvOp> env;
    std::vector<Answer> answers;     // in the order the boxes appear
    std::vector<std::wstring> argv;  // the program, then its arguments
};
