#include "job.h"

#include <psapi.h>

#include <algorithm>

#include "ticker.h"

namespace {

const ULONG_PTR kPortKey = 0x4A4F42;

unsigned long long fileTime(const FILETIME& ft) {
    return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

Job::Job(KernelHandle mainProcess, DWORD mainPid)
    : job_(CreateJobObjectW(nullptr, nullptr)),
      port_(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1)),
      main_(std::move(mainProcess)),
      mainPid_(mainPid) {
    if (!job_.valid()) {
        error_ = GetLastError();
        TerminateProcess(main_.get(), kKilledExitCode);
        return;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION lim = {};
    lim.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &lim, sizeof lim);
    if (port_.valid()) {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT acp = {};
        acp.CompletionKey = reinterpret_cast<PVOID>(kPortKey);
        acp.CompletionPort = port_.get();
        portOk_ =
            SetInformationJobObject(job_.get(), JobObjectAssociateCompletionPortInformation, &acp, sizeof acp) != 0;
    }
    if (!AssignProcessToJobObject(job_.get(), main_.get())) {
        error_ = GetLastError();
        TerminateProcess(main_.get(), kKilledExitCode);
    }
}

void Job::begin() {
    wait(0);
    find(mainPid_, "start");
}

size_t Job::add(DWORD pid, const char* via) {
    bool isMain = pid == mainPid_ && main_.valid();
    procs_.emplace_back(pid,
                        isMain ? std::move(main_)
                               : KernelHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid)),
                        isMain, via);
    byPid_[pid] = procs_.size() - 1;
    Process& p = procs_.back();
    FILETIME created, ended, kernel, user;
    if (p.handle.valid() && GetProcessTimes(p.handle.get(), &created, &ended, &kernel, &user))
        p.ticks = std::min(p.ticks, ticksOf(fileTime(created)));
    queryImages();
    return procs_.size() - 1;
}

// The live process recorded under pid, recorded now if there is none: a pid
// whose holder has ended may be reused inside the job.
size_t Job::find(DWORD pid, const char* via) {
    auto it = byPid_.find(pid);
    if (it != byPid_.end() && !procs_[it->second].exited) return it->second;
    return add(pid, via);
}

void Job::queryImages() {
    for (Process& p : procs_) {
        if (p.haveImage || p.exited || !p.handle.valid()) continue;
        std::vector<wchar_t> b(32768);
        DWORD n = static_cast<DWORD>(b.size());
        if (QueryFullProcessImageNameW(p.handle.get(), 0, b.data(), &n) && n > 0) {
            p.image.assign(b.data(), n);
            p.haveImage = true;
        }
    }
}

void Job::exited(Process& p, const char* via) {
    if (p.exited) return;
    queryImages();  // the last chance: an ended process is not asked again
    p.exited = true;
    Exit e;
    if (p.handle.valid()) {
        // The job message can come a moment before the process object is signalled.
        WaitForSingleObject(p.handle.get(), 500);
        e.haveCode = GetExitCodeProcess(p.handle.get(), &e.code) && e.code != STILL_ACTIVE;
    }
    e.ticks = nowTicks();
    FILETIME created, ended, kernel, user;
    if (e.haveCode && GetProcessTimes(p.handle.get(), &created, &ended, &kernel, &user) && fileTime(ended))
        e.ticks = std::min(e.ticks, ticksOf(fileTime(ended)));
    e.seq = nextSeq();
    e.pid = p.pid;
    e.killed = killed_;
    e.via = via;
    exits_.push_back(e);
    if (p.main) {
        mainHasCode_ = e.haveCode && !killed_;  // a code we forced is not its own
        mainCode_ = e.code;
    }
}

void Job::wait(DWORD ms) {
    if (!portOk_) {
        Sleep(ms);
        return;
    }
    OVERLAPPED_ENTRY e;
    ULONG n = 0;
    while (GetQueuedCompletionStatusEx(port_.get(), &e, 1, &n, ms, FALSE) && n == 1) {
        ms = 0;
        take(e);
    }
}

void Job::waitTick(const Ticker& tick) {
    HANDLE both[2] = {tick.handle(), port_.get()};
    if (!portOk_ || !both[0]) {
        tick.wait();
        if (portOk_) wait(0);
        return;
    }
    // Either fires before long; the bound only keeps a broken timer from hanging the run.
    for (int i = 0; i < 1000; i++) {
        DWORD r = WaitForMultipleObjects(2, both, FALSE, 1000);
        if (r == WAIT_FAILED) {  // a port that cannot be waited on: the plain way
            tick.wait();
            wait(0);
        }
        if (r != WAIT_OBJECT_0 + 1) return;
        // The port holds a message, so this takes it without waiting.
        OVERLAPPED_ENTRY e[16];
        ULONG n = 0;
        if (!GetQueuedCompletionStatusEx(port_.get(), e, 16, &n, 0, FALSE)) return;
        for (ULONG k = 0; k < n; k++) take(e[k]);
    }
}

void Job::take(const OVERLAPPED_ENTRY& e) {
    if (e.lpCompletionKey != kPortKey) return;
    DWORD msg = e.dwNumberOfBytesTransferred;
    DWORD pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(e.lpOverlapped));
    switch (msg) {
    case JOB_OBJECT_MSG_NEW_PROCESS:
        portMessages_["new"]++;
        find(pid, "port");
        break;
    case JOB_OBJECT_MSG_EXIT_PROCESS:
    case JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS: {
        portMessages_[msg == JOB_OBJECT_MSG_EXIT_PROCESS ? "exit" : "abnormalExit"]++;
        // The latest holder of the pid, ended or not; recorded first if
        // it ended before it was seen.
        auto it = byPid_.find(pid);
        exited(procs_[it != byPid_.end() ? it->second : add(pid, "port")], "port");
        break;
    }
    case JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO:
        portMessages_["zero"]++;
        activeZero_ = true;
        break;
    default: portMessages_["other"]++; break;
    }
}

// Second source of truth beside the completion port: catches processes and
// exits the port missed, and works where the port is not delivered at all.
void Job::poll() {
    std::vector<char> buf(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buf.data());
    if (QueryInformationJobObject(job_.get(), JobObjectBasicProcessIdList, list, static_cast<DWORD>(buf.size()),
                                  nullptr)) {
        for (DWORD i = 0; i < list->NumberOfProcessIdsInList; i++) {
            DWORD pid = static_cast<DWORD>(list->ProcessIdList[i]);
            auto it = byPid_.find(pid);
            if (it == byPid_.end()) {
                add(pid, "poll");
                continue;
            }
            const Process& p = procs_[it->second];
            if (p.exited && p.handle.valid() && processEnded(p.handle.get())) {
                // Still listed though ended: either the list lags or the pid was
                // reused. Only a live process under that pid counts as new.
                KernelHandle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
                if (h.valid() && !processEnded(h.get())) add(pid, "poll");
            }
        }
    }
    for (Process& p : procs_)
        if (!p.exited && p.handle.valid() && processEnded(p.handle.get())) exited(p, "poll");
    queryImages();
}

bool Job::empty() {
    if (activeZero_) return true;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acc = {};
    if (!QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &acc, sizeof acc, nullptr))
        return false;
    if (acc.ActiveProcesses != 0) return false;
    for (const Process& p : procs_)
        if (!p.exited && p.handle.valid()) return false;
    return true;
}

bool Job::holds(DWORD pid) {
    auto it = byPid_.find(pid);
    if (it != byPid_.end() && !procs_[it->second].exited) return true;
    KernelHandle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!h.valid()) return false;
    BOOL r = FALSE;
    bool in = IsProcessInJob(h.get(), job_.get(), &r) && r;
    if (in) add(pid, "box");
    return in;
}

void Job::kill() {
    killed_ = true;
    TerminateJobObject(job_.get(), kKilledExitCode);
}

std::vector<DWORD> Job::running() const {
    std::vector<DWORD> left;
    for (const auto& kv : byPid_) {
        const Process& p = procs_[kv.second];
        if (!p.exited && !(p.handle.valid() && processEnded(p.handle.get()))) left.push_back(kv.first);
    }
    return left;
}

bool Job::mainCode(DWORD& code) const {
    code = mainCode_;
    return mainHasCode_;
}

SIZE_T peakWorkingSet(DWORD pid) {
    KernelHandle h(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    if (!h.valid() || !K32GetProcessMemoryInfo(h.get(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}
