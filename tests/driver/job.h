// The job the program under test runs in, and every process it held: when
// each started and ended and with what code. The job's completion port is
// read and, on every tick, its process list and the process handles are
// checked as well, since Wine does not post every message.
#pragma once
#include <windows.h>

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "clock.h"
#include "handle.h"
#include "ticker.h"

// The most physical memory process pid has held so far, in bytes; 0 when it
// cannot be read (an ended process reads 0 under Wine).
SIZE_T peakWorkingSet(DWORD pid);

// The exit code of the processes the driver ends (WAIT_TIMEOUT), which marks them.
const UINT kKilledExitCode = 258;

// One process the job held, from when the driver learnt of it.
struct Process {
    Process(DWORD id, KernelHandle h, bool isMain, const char* how)
        : pid(id), handle(std::move(h)), main(isMain), via(how), ticks(nowTicks()), seq(nextSeq()) {}
    DWORD pid = 0;
    KernelHandle handle;   // null when it could not be opened
    bool main = false;     // the program the driver started
    const char* via = "";  // where the driver learnt of it: port, poll, start or box
    // When it was created as the system tells it, else when the driver learnt
    // of it: the driver can learn of a child before it learns that the one
    // before it has ended.
    i64 ticks = 0;
    size_t seq = 0;
    // Wine cannot tell a new process's image path until the process has
    // started up, which on a loaded machine can take seconds: it is asked
    // again on every tick until it is known or the process has ended.
    std::wstring image;
    bool haveImage = false;
    bool exited = false;
};

struct Exit {
    i64 ticks = 0;  // when it ended as the system tells it, else when the driver learnt of it
    size_t seq = 0;
    DWORD pid = 0;
    bool haveCode = false;
    DWORD code = 0;
    bool killed = false;  // it ended after the driver terminated the job
    const char* via = "";
};

class Job {
public:
    // A job that ends what it holds when the driver goes, with a completion
    // port, holding the main process (created suspended); error() is 0 when
    // the process is in the job, else the reason it is not, and the process
    // has been ended. Every handle, the port's too, is closed with the job.
    Job(KernelHandle mainProcess, DWORD mainPid);
    DWORD error() const { return error_; }

    // Records the main process as started, after what the port says first.
    void begin();
    // Takes the port's messages, waiting up to ms for the first.
    void wait(DWORD ms);
    // Takes the port's messages as they come until the next tick.
    void waitTick(const Ticker& tick);
    // Checks the job's process list and the processes' handles.
    void poll();
    // True when no process is left in the job.
    bool empty();
    // True when pid is a process of the job (recorded as one if it was not yet).
    bool holds(DWORD pid);
    // Ends every process of the job; their exits are marked as killed.
    void kill();
    // The processes not known to have ended, by pid.
    std::vector<DWORD> running() const;

    const std::vector<Process>& processes() const { return procs_; }
    const std::vector<Exit>& exits() const { return exits_; }
    bool portWorks() const { return portOk_; }
    const std::map<std::string, int>& portMessages() const { return portMessages_; }
    // The main process's own exit code: false when it has none (it did not
    // end, or the driver ended it).
    bool mainCode(DWORD& code) const;

private:
    size_t add(DWORD pid, const char* via);
    size_t find(DWORD pid, const char* via);
    void queryImages();
    void exited(Process& p, const char* via);
    void take(const OVERLAPPED_ENTRY& e);

    KernelHandle job_, port_;
    KernelHandle main_;  // until the main process is recorded
    DWORD mainPid_;
    DWORD error_ = 0;
    bool portOk_ = false;
    std::map<std::string, int> portMessages_;  // by kind, to show what the port delivers
    std::vector<Process> procs_;               // in the order they were learnt of
    std::map<DWORD, size_t> byPid_;            // the latest holder of each pid
    std::vector<Exit> exits_;
    bool activeZero_ = false, killed_ = false;
    bool mainHasCode_ = false;
    DWORD mainCode_ = 0;
};
