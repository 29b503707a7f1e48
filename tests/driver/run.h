// One run of the program under test: started in a job with the options'
// environment, folder and standard handles, its processes and boxes followed
// tick by tick until the job is empty or the time is up, then the result
// written.
#pragma once
#include "options.h"

// The driver's exit status: 0 when the program ran (whatever it did), 2 when
// the run could not be prepared, 3 when the program could not be started, 4
// when the result could not be written.
int runProgram(const Options& opt);
