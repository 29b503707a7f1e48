// The check's answer: one PASS or FAIL line per check, progress lines, and
// the count at the end, on the console and in the report's answer.txt.
#include <stdio.h>

#include "check.h"

namespace {

int passed = 0, failed = 0;
FILE* answer = nullptr;

}  // namespace

wstring quoted(const wstring& text) {
    wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\') {
            out += L'\\';
            out += c;
        } else if (c == L'\n') {
            out += L"\\n";
        } else if (c == L'\r') {
            out += L"\\r";
        } else if (c < 0x20 || c == 0x7f) {
            wchar_t buf[8];
            swprintf(buf, 8, L"\\u%04x", static_cast<unsigned>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + L"\"";
}

void say(const wstring& line) {
    // UTF-8 everywhere: the console is switched to it in main, and a pipe or
    // a file reads it as any script does.
    std::string bytes = narrow(line) + "\n";
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    fflush(stdout);
    if (answer) {
        fwrite(bytes.data(), 1, bytes.size(), answer);
        fflush(answer);
    }
}

void progress(const wstring& what) { say(L"-- " + what); }

bool verdict(const wstring& name, bool ok, const wstring& expected, const wstring& got) {
    if (ok) {
        passed++;
        say(L"PASS " + name);
    } else {
        failed++;
        say(L"FAIL " + name + L": expected " + expected + L" got " + got);
    }
    return ok;
}

bool same(const wstring& name, const wstring& expected, const wstring& got) {
    return verdict(name, expected == got, quoted(expected), quoted(got));
}

bool openAnswer(const wstring& reportDir) {
    answer = _wfopen((reportDir + L"\\answer.txt").c_str(), L"wb");
    return answer != nullptr;
}

int summary() {
    say(std::to_wstring(passed) + L" passed, " + std::to_wstring(failed) + L" failed");
    if (answer) fclose(answer);
    answer = nullptr;
    return failed || !passed ? 1 : 0;
}
