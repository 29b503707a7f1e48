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
    bool stdoutPipe = false;
    std::vector<EnvOp> env;
    std::vector<Answer> answers;     // in the order the boxes appear
    std::vector<std::wstring> argv;  // the program, then its arguments
};
