/*
 * Runs a program inside a job, after adding the given variables to this process's environment for
 * the child to inherit. The job posts each new process to a completion port. drain turns those
 * posts into Started entries and names each one once its image name can be read. spawn polls until
 * the job has no active process and the first process has ended, or ends the whole job at the
 * timeout. It then writes the exit code, the job's total process count, the names in order, and
 * whether it timed out.
 */
#include <string>
#include <vector>

#include "commandline.h"
#include "file.h"
#include "handle.h"
#include "json.h"
#include "ticker.h"
#include "tools.h"

namespace {

// A process the job reported, held open from then on: its image name can be
// read only once the process is far enough into its start.
struct Started {
    // Opened when the job reports the process; it is invalid if the process was already gone.
    KernelHandle h;
    // Stays empty until the image name is read, and is written as "?" if it never is.
    std::wstring name;
};

// Takes the job's reports of new processes and names those not named yet.
void drain(HANDLE port, std::vector<Started>& started) {
    DWORD msg = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED ov = nullptr;
    // A timeout of 0 takes only the posts already queued and returns once the port is empty.
    while (GetQueuedCompletionStatus(port, &msg, &key, &ov, 0)) {
        if (msg != JOB_OBJECT_MSG_NEW_PROCESS) continue;
        // For JOB_OBJECT_MSG_NEW_PROCESS, the overlapped pointer carries the process id.
        DWORD pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(ov));
        started.push_back({KernelHandle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)), L""});
    }
    for (Started& p : started) {
        wchar_t path[MAX_PATH * 4];
        DWORD n = MAX_PATH * 4;
        // Entries that already have a name are skipped, so each is named at most once; one whose
        // name cannot be read yet is tried again on the next drain.
        if (!p.name.empty() || !p.h.valid() || !QueryFullProcessImageNameW(p.h.get(), 0, path, &n) || n == 0) continue;
        // Scans back from the end to the last backslash, so C:\A\b.exe gives b.exe.
        const wchar_t* base = path + n;
        while (base > path && base[-1] != L'\\') base--;
        p.name.assign(base, static_cast<size_t>(path + n - base));
    }
}

}  // namespace

int spawn(const wchar_t* outPath, DWORD timeoutMs, wchar_t** vars, int varCount, const wchar_t* program) {
    // Each NAME=VALUE is split in place at its first '=', so A=b=c sets A to "b=c". An entry
    // without '=' returns 2 before the program starts, though earlier variables stay set.
    for (int i = 0; i < varCount; i++) {
        wchar_t* eq = wcschr(vars[i], L'=');
        if (!eq) return 2;
        *eq = 0;
        SetEnvironmentVariableW(vars[i], eq + 1);
    }
    std::wstring cmd = commandLineFor({program});
    std::vector<wchar_t> line(cmd.begin(), cmd.end());
    line.push_back(0);

    KernelHandle job(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    // When the job's last handle closes, any process still in it is ended.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    // The job reports each new process here, so that its image can be named.
    KernelHandle port(CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1));
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT acp = {};
    acp.CompletionKey = job.get();
    acp.CompletionPort = port.get();
    SetInformationJobObject(job.get(), JobObjectAssociateCompletionPortInformation, &acp, sizeof acp);
    std::vector<Started> started;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // The program is created suspended so it is in the job before it can start a child; its
    // children then join the job as well.
    if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return 3;
    KernelHandle process(pi.hProcess), thread(pi.hThread);
    AssignProcessToJobObject(job.get(), process.get());
    ResumeThread(thread.get());

    // Wait for the whole job to empty, within the bound.
    bool timedOut = false;
    ULONGLONG start = GetTickCount64();
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acct = {};
    Ticker tick(20);
    for (;;) {
        drain(port.get(), started);
        QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &acct, sizeof acct, nullptr);
        // The first process must also have ended, so that GetExitCodeProcess below reads its final
        // code.
        if (acct.ActiveProcesses == 0 && processEnded(process.get())) break;
        // The subtraction is unsigned on tick counts, so it stays correct as time moves on.
        if (GetTickCount64() - start > timeoutMs) {
            timedOut = true;
            TerminateJobObject(job.get(), 1);
            break;
        }
        tick.wait();
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    // A last drain picks up the reports posted after the loop's final drain.
    drain(port.get(), started);
    std::string images;
    // TotalProcesses counts every process the job has held, including those that have ended.
    for (const Started& p : started) images += (images.empty() ? "" : ", ") + jsonText(p.name.empty() ? L"?" : p.name);
    return writeFile(outPath, "{\"exitCode\": " + std::to_string(code) +
                                  ", \"processes\": " + std::to_string(acct.TotalProcesses) + ", \"images\": [" +
                                  images + "], \"timedOut\": " + jsonBool(timedOut) + "}\n")
               ? 0
               : 3;
}
