#include "run.h"

#include <stdio.h>

#include "boxes.h"
#include "commandline.h"
#include "job.h"
#include "result.h"
#include "stdhandles.h"
#include "ticker.h"

namespace {

const i64 kDrainAfterKillMs = 3000;

bool createDirs(const std::wstring& dir) {
    if (dir.empty()) return false;
    DWORD a = GetFileAttributesW(dir.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = dir.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0 && dir[cut - 1] != L':') createDirs(dir.substr(0, cut));
    return CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The program as given when it exists, else as SearchPath finds it (".exe"
// added): CreateProcessW does not search PATH for an application name.
std::wstring application(const std::wstring& prog) {
    if (GetFileAttributesW(prog.c_str()) != INVALID_FILE_ATTRIBUTES) return prog;
    std::vector<wchar_t> b(32768);
    DWORD n = SearchPathW(nullptr, prog.c_str(), L".exe", static_cast<DWORD>(b.size()), b.data(), nullptr);
    return n > 0 && n < b.size() ? std::wstring(b.data(), n) : prog;
}

enum class Ended { Empty, TimedOut, Stopped };

// Ticks until the job is empty, the time is up or stop says so.
Ended follow(Job& job, Boxes& boxes, const Ticker& tick, i64 timeoutMs, const std::function<bool(const Job&)>& stop) {
    for (;;) {
        job.poll();
        boxes.tick(job);
        if (job.empty()) return Ended::Empty;
        if (stop && stop(job)) return Ended::Stopped;
        if (nowMs() >= timeoutMs) return Ended::TimedOut;
        job.waitTick(tick);
    }
}

// Ends the job's processes and takes what the job then says of them.
void end(Job& job, const Ticker& tick) {
    job.kill();
    for (i64 until = nowMs() + kDrainAfterKillMs; nowMs() < until;) {
        job.waitTick(tick);
        job.poll();
        if (job.empty()) break;
    }
}

}  // namespace

int runProgram(const Options& opt, const RunReport& report, const std::function<bool(const Job&)>& stop) {
    // Touch the desktop first: if Wine has to start its desktop process, it
    // starts it from us, outside the job, not from the program under test.
    GetDesktopWindow();
    if (!opt.shots.empty() && !createDirs(opt.shots)) {
        fwprintf(stderr, L"testdriver: cannot create %ls\n", opt.shots.c_str());
        return 2;
    }
    RunFacts facts;
    facts.program = application(opt.argv[0]);
    facts.commandLine = commandLineFor(opt.argv);
    facts.timeoutMs = opt.timeoutMs;
    facts.stdoutPipe = opt.stdoutPipe;

    StdHandles stdio(opt.stdoutPipe);
    if (!stdio.ok()) {
        fwprintf(stderr, L"testdriver: cannot make the output pipe\n");
        return 2;
    }
    std::vector<wchar_t> env = environmentBlock(opt.env);
    std::vector<wchar_t> cmd(facts.commandLine.begin(), facts.commandLine.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    bool inherit = stdio.fill(si);
    PROCESS_INFORMATION pi = {};
    clockStart();
    if (!CreateProcessW(facts.program.c_str(), cmd.data(), nullptr, nullptr, inherit,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, env.data(),
                        opt.cwd.empty() ? nullptr : opt.cwd.c_str(), &si, &pi)) {
        DWORD err = GetLastError();
        fwprintf(stderr, L"testdriver: cannot start %ls (error %lu)\n", facts.program.c_str(),
                 static_cast<unsigned long>(err));
        facts.startError = std::to_string(err);
        report(facts, nullptr, nullptr);
        return 3;
    }
    KernelHandle thread(pi.hThread);
    Job job(KernelHandle(pi.hProcess), pi.dwProcessId);
    if (job.error()) {
        fwprintf(stderr, L"testdriver: cannot put the program in a job (error %lu)\n",
                 static_cast<unsigned long>(job.error()));
        facts.startError = std::to_string(job.error());
        report(facts, nullptr, nullptr);
        return 3;
    }
    job.begin();
    ResumeThread(thread.get());
    thread.close();
    stdio.started();

    Boxes boxes(opt.answers, opt.shots);
    Ticker tick(static_cast<DWORD>(opt.tickMs));
    Ended ended = follow(job, boxes, tick, opt.timeoutMs, stop);
    facts.timedOut = ended == Ended::TimedOut;
    if (ended != Ended::Empty) end(job, tick);
    job.wait(0);
    boxes.closeGone();
    facts.durationMs = nowMs();
    facts.stdoutEndT = stdio.outputEndT();
    // Whatever is left is ended by KILL_ON_JOB_CLOSE when the job goes.
    return report(facts, &job, &boxes);
}

int runProgram(const Options& opt) {
    return runProgram(opt, [&](const RunFacts& facts, const Job* job, const Boxes* boxes) {
        return writeResult(opt.out, facts, job, boxes) ? 0 : 4;
    });
}
