// Small Windows helpers for the end-to-end tests:
//   testtool message CODE LANG OUTFILE  writes the system's message for a Windows error code in one
//                                   language (0x409, or 0 for the default), as FormatMessageW gives it,
//                                   in UTF-8; exit status 1 when there is none
//   testtool hold PATH MS MARKER    keeps PATH open for reading without write sharing for MS ms,
//                                   creating the file MARKER once it is held
//   testtool spawn OUTFILE TIMEOUT_MS [NAME=VALUE...] -- PROGRAM
//                                   runs PROGRAM in a job with those variables set and writes
//                                   {"exitCode": N, "processes": N, "images": [NAME...],
//                                   "timedOut": B}, the file names of the processes in the
//                                   order they started ("?" for one gone too soon); it needs no
//                                   user32.dll and no display, for the runs that take those away
//   testtool regdump SUBKEY OUTFILE  reads HKCU\SUBKEY through the registry API and writes
//                                   {"exists": B, "values": [{"name", "type", "data"}], "subkeys": N}
//   testtool resolve OUTFILE CMDLINE starts CMDLINE as Windows runs a command line with no
//                                   application name, suspended, and writes {"image": PATH}
//                                   of the program the system picked; the process is ended unrun
#include <windows.h>

#include "json.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <string>
#include <vector>

namespace {

// The system's message for code in one language, exactly as FormatMessageW
// gives it (inserts ignored, nothing trimmed), in UTF-8; exit status 1 and no
// file when it has none there.
int message(unsigned code, unsigned lang, const wchar_t* outPath) {
    wchar_t buf[4096];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, lang, buf,
                             4096, nullptr);
    if (n == 0) return 1;
    char out[16384];
    int len = WideCharToMultiByte(CP_UTF8, 0, buf, int(n), out, sizeof out, nullptr, nullptr);
    FILE* f = _wfopen(outPath, L"wb");
    if (!f) return 3;
    fwrite(out, 1, size_t(len), f);
    fclose(f);
    return 0;
}

int hold(const wchar_t* path, unsigned ms, const wchar_t* marker) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 3;
    FILE* m = _wfopen(marker, L"wb");
    if (m) fclose(m);
    Sleep(ms);
    CloseHandle(h);
    return 0;
}

int spawn(int argc, wchar_t** argv) {
    const wchar_t* outPath = argv[2];
    DWORD timeout = wcstoul(argv[3], nullptr, 10);
    int i = 4;
    for (; i < argc && wcscmp(argv[i], L"--") != 0; i++) {
        wchar_t* eq = wcschr(argv[i], L'=');
        if (!eq) return 2;
        *eq = 0;
        SetEnvironmentVariableW(argv[i], eq + 1);
    }
    if (i + 1 >= argc) return 2;
    const wchar_t* program = argv[i + 1];
    wchar_t line[4096];
    swprintf(line, 4096, L"\"%ls\"", program);

    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    // The job reports each new process here, so that its image can be named.
    HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT acp = {};
    acp.CompletionKey = job;
    acp.CompletionPort = port;
    SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &acp, sizeof acp);
    // Each new process, held open from the moment it is reported; its image
    // name can be read only once the process is far enough into its start.
    struct Started {
        HANDLE h;
        std::wstring name;
    };
    std::vector<Started> started;
    auto drain = [&]() {
        DWORD msg = 0;
        ULONG_PTR key = 0;
        LPOVERLAPPED ov = nullptr;
        while (GetQueuedCompletionStatus(port, &msg, &key, &ov, 0)) {
            if (msg != JOB_OBJECT_MSG_NEW_PROCESS) continue;
            DWORD pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(ov));
            started.push_back({OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid), L""});
        }
        for (Started& p : started) {
            wchar_t path[MAX_PATH * 4];
            DWORD n = MAX_PATH * 4;
            if (!p.name.empty() || !p.h || !QueryFullProcessImageNameW(p.h, 0, path, &n) || n == 0) continue;
            const wchar_t* base = path + n;
            while (base > path && base[-1] != L'\\') base--;
            p.name.assign(base, static_cast<size_t>(path + n - base));
        }
    };
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(program, line, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return 3;
    AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);

    // Wait for the whole job to empty, within the bound.
    bool timedOut = false;
    DWORD start = GetTickCount();
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acct = {};
    for (;;) {
        drain();
        QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &acct, sizeof acct, nullptr);
        if (acct.ActiveProcesses == 0 && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
        if (GetTickCount() - start > timeout) {
            timedOut = true;
            TerminateJobObject(job, 1);
            break;
        }
        Sleep(20);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    FILE* f = _wfopen(outPath, L"wb");
    if (!f) return 3;
    drain();
    std::string images;
    for (const Started& p : started) {
        std::wstring name = p.name.empty() ? L"?" : p.name;
        images += (images.empty() ? "" : ", ") + jsonText(name.data(), name.size());
        if (p.h) CloseHandle(p.h);
    }
    fprintf(f, "{\"exitCode\": %lu, \"processes\": %lu, \"images\": [%s], \"timedOut\": %s}\n", code,
            acct.TotalProcesses, images.c_str(), timedOut ? "true" : "false");
    fclose(f);
    return 0;
}

int writeText(const wchar_t* path, const std::string& text) {
    FILE* f = _wfopen(path, L"wb");
    if (!f) return 3;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return 0;
}

int regdump(const wchar_t* subkey, const wchar_t* outPath) {
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return writeText(outPath, "{\"exists\": false, \"values\": [], \"subkeys\": 0}\n");
    std::string j = "{\"exists\": true, \"values\": [";
    for (DWORD i = 0;; i++) {
        wchar_t name[16384];
        DWORD nameLen = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 2);
        nameLen = 16384;
        RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data.data(), &size);
        j += i ? ", " : "";
        j += "{\"name\": " + jsonText(name, nameLen) + ", \"type\": ";
        if (type == REG_SZ) {
            size_t units = size / 2;
            const wchar_t* w = reinterpret_cast<const wchar_t*>(data.data());
            if (units && w[units - 1] == 0) units--;
            j += "\"REG_SZ\", \"data\": " + jsonText(w, units) + "}";
        } else if (type == REG_DWORD && size == 4) {
            DWORD v;
            memcpy(&v, data.data(), 4);
            j += "\"REG_DWORD\", \"data\": " + std::to_string(v) + "}";
        } else {
            j += std::to_string(type) + ", \"data\": null}";
        }
    }
    DWORD subkeys = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr);
    RegCloseKey(key);
    return writeText(outPath, j + "], \"subkeys\": " + std::to_string(subkeys) + "}\n");
}

int resolve(const wchar_t* outPath, const wchar_t* cmdline) {
    std::vector<wchar_t> line(cmdline, cmdline + wcslen(cmdline) + 1);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si, &pi))
        return writeText(outPath, "{\"image\": null, \"error\": " + std::to_string(GetLastError()) + "}\n");
    wchar_t image[32768];
    DWORD n = 32768;
    if (!QueryFullProcessImageNameW(pi.hProcess, 0, image, &n)) n = 0;
    TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return writeText(outPath, "{\"image\": " + jsonText(image, n) + "}\n");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && wcscmp(argv[1], L"message") == 0)
        return message(wcstoul(argv[2], nullptr, 10), wcstoul(argv[3], nullptr, 0), argv[4]);
    if (argc == 5 && wcscmp(argv[1], L"hold") == 0) return hold(argv[2], wcstoul(argv[3], nullptr, 10), argv[4]);
    if (argc >= 6 && wcscmp(argv[1], L"spawn") == 0) return spawn(argc, argv);
    if (argc == 4 && wcscmp(argv[1], L"regdump") == 0) return regdump(argv[2], argv[3]);
    if (argc == 4 && wcscmp(argv[1], L"resolve") == 0) return resolve(argv[2], argv[3]);
    fprintf(stderr, "usage: testtool message CODE LANG OUTFILE | hold PATH MS MARKER | spawn OUT MS [N=V...] -- PROGRAM\n");
    return 2;
}
