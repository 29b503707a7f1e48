// Small Windows helpers for the end-to-end tests:
//   testtool message CODE LANG OUTFILE  writes the system's message for a Windows error code in one
//                                   language (0x409, or 0 for the default), as FormatMessageW gives it,
//                                   in UTF-8; exit status 1 when there is none
//   testtool hold PATH MS MARKER    keeps PATH open for reading without write sharing for MS ms,
//                                   creating the file MARKER once it is held
//   testtool desktop MARKER         opens the desktop, with the display this process has, creates
//                                   MARKER and keeps the desktop open until it is ended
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
//   testtool readlnk LNK OUTFILE    reads the shortcut LNK back through the shell-link interface and
//                                   writes {"path", "idListPath", "workingDirectory", "iconLocation",
//                                   "iconIndex", "description", "arguments"}
//   testtool addres PATH ID LANG DATAFILE OUTFILE
//                                   adds DATAFILE's bytes to the image PATH as RCDATA ID in language
//                                   LANG, keeping its resources, as a resource editor does, and writes
//                                   {"failed": null} or {"failed": CALL, "error": CODE}
//   testtool readres PATH OUTFILE   reads every resource of the image PATH through the resource API
//                                   and writes {"failed": null, "resources": [{"type", "name", "lang",
//                                   "data"}]}, the data in hex
#include <stdio.h>
#include <wchar.h>

#include "tools.h"

namespace {

int spawnArgs(int argc, wchar_t** argv) {
    int dashes = 4;
    while (dashes < argc && wcscmp(argv[dashes], L"--") != 0) dashes++;
    if (dashes + 2 != argc) return 2;
    return spawn(argv[2], wcstoul(argv[3], nullptr, 10), argv + 4, dashes - 4, argv[dashes + 1]);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 5 && wcscmp(argv[1], L"message") == 0)
        return message(wcstoul(argv[2], nullptr, 10), wcstoul(argv[3], nullptr, 0), argv[4]);
    if (argc == 5 && wcscmp(argv[1], L"hold") == 0) return hold(argv[2], wcstoul(argv[3], nullptr, 10), argv[4]);
    if (argc == 3 && wcscmp(argv[1], L"desktop") == 0) return desktop(argv[2]);
    if (argc >= 6 && wcscmp(argv[1], L"spawn") == 0) return spawnArgs(argc, argv);
    if (argc == 4 && wcscmp(argv[1], L"regdump") == 0) return regdump(argv[2], argv[3]);
    if (argc == 4 && wcscmp(argv[1], L"resolve") == 0) return resolve(argv[2], argv[3]);
    if (argc == 4 && wcscmp(argv[1], L"readlnk") == 0) return readlnk(argv[2], argv[3]);
    if (argc == 7 && wcscmp(argv[1], L"addres") == 0)
        return addResource(argv[2], WORD(wcstoul(argv[3], nullptr, 0)), WORD(wcstoul(argv[4], nullptr, 0)), argv[5],
                           argv[6]);
    if (argc == 4 && wcscmp(argv[1], L"readres") == 0) return readResources(argv[2], argv[3]);
    fprintf(stderr,
            "usage: testtool message CODE LANG OUTFILE | hold PATH MS MARKER | desktop MARKER\n"
            "                | spawn OUT MS [N=V...] -- PROGRAM\n"
            "                | regdump SUBKEY OUTFILE | resolve OUTFILE CMDLINE | readlnk LNK OUTFILE\n"
            "                | addres PATH ID LANG DATAFILE OUTFILE | readres PATH OUTFILE\n");
    return 2;
}
