// Stands in for a program that hangs for a while and then fails: records how
// it was started, sleeps VARNO_SLOW_MS, exits with VARNO_SLOW_EXIT (default 1).
#include "record.h"

int wmain() {
    record::write(L"slow", record::common(""));
    std::wstring ms = record::env(L"VARNO_SLOW_MS"), code = record::env(L"VARNO_SLOW_EXIT");
    if (!ms.empty()) Sleep(wcstoul(ms.c_str(), nullptr, 10));
    return code.empty() ? 1 : int(wcstoul(code.c_str(), nullptr, 10));
}
