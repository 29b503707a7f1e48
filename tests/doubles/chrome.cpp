// Stands in for chrome.exe: records how it was started, then ends. With
// VARNO_CHROME_STAY=MS it stays that long first, like a browser that goes on.
#include "record.h"

int wmain() {
    record::write(L"chrome", record::common(""));
    std::wstring stay = record::env(L"VARNO_CHROME_STAY");
    if (!stay.empty()) Sleep(wcstoul(stay.c_str(), nullptr, 10));
    return 0;
}
