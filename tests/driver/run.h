// One run of the program under test: started in a job with the options'
// environment, folder and standard handles, its processes and boxes followed
// tick by tick until the job is empty or the time is up, then the result
// written.
#pragma once
#include <functional>

#include "options.h"
#include "result.h"

// What a run saw, handed over before its job goes: the run's facts, and its
// job and boxes (null when the program never ran in a job). Its answer is
// the run's exit status.
using RunReport = std::function<int(const RunFacts&, const Job*, const Boxes*)>;

// One run of opt's program; report takes what it saw. stop, when given, is
// asked at every tick with the job: once it answers true, the job's processes are ended
// and the run ends as after a timeout, but not marked as one.
// The exit status: 2 when the run could not be prepared, 3 when the program
// could not be started, else report's answer.
int runProgram(const Options& opt, const RunReport& report, const std::function<bool(const Job&)>& stop = nullptr);

// The driver's run: the result written to opt.out. 0 when the program ran
// (whatever it did), 2, 3 as above, 4 when the result could not be written.
int runProgram(const Options& opt);
