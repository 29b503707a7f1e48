// The result of a run, as JSON (README.md describes it).
#pragma once
#include <string>

#include "boxes.h"
#include "clock.h"
#include "job.h"

// What the run itself knows, beside its job and its boxes.
struct RunFacts {
    std::wstring program, commandLine;
    i64 timeoutMs = 0, durationMs = 0;
    bool timedOut = false;
    bool stdoutPipe = false;
    i64 stdoutEndT = -1;
    std::string startError;  // the error code when the program could not be started, else empty
};

// Writes the result to path; job and boxes are null when the program never
// ran in a job. False, said on stderr, when the file cannot be written.
bool writeResult(const std::wstring& path, const RunFacts& run, const Job* job, const Boxes* boxes);
