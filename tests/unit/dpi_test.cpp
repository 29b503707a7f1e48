#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dpi.h"

namespace {

// A fake user32.dll: which of the two calls it has, whether the first takes
// the value, and every call made, in order.
struct FakeUser32 {
    bool hasContext = false;
    bool contextTakes = false;
    bool hasAware = false;
    std::vector<std::string> calls;
};

FakeUser32 fake;

int setContext(void* value) {
    fake.calls.push_back("SetProcessDpiAwarenessContext(" + std::to_string(reinterpret_cast<intptr_t>(value)) + ")");
    return fake.contextTakes ? 1 : 0;
}

int setAware() {
    fake.calls.emplace_back("SetProcessDPIAware()");
    return 1;
}

void* lookup(const char* name) {
    std::string n(name);
    if (n == "SetProcessDpiAwarenessContext" && fake.hasContext) return reinterpret_cast<void*>(setContext);
    if (n == "SetProcessDPIAware" && fake.hasAware) return reinterpret_cast<void*>(setAware);
    return nullptr;
}

struct Case {
    const char* why;
    bool hasContext, contextTakes, hasAware;
    std::vector<std::string> calls;
};

TEST(DpiAwareness, TheBestCallTheSystemHas) {
    const std::string v2 = "SetProcessDpiAwarenessContext(-4)";  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    const std::string aware = "SetProcessDPIAware()";
    const Case cases[] = {
        {"Windows 10 1703 and later: per-monitor v2 alone", true, true, true, {v2}},
        {"Windows 10 1607 refuses v2: system-wide awareness after all", true, false, true, {v2, aware}},
        {"Vista to Windows 10 1511: system-wide awareness", false, false, true, {aware}},
        {"a refused v2 and nothing to fall back on", true, false, false, {v2}},
        {"neither call: nothing", false, false, false, {}},
    };
    for (const Case& c : cases) {
        fake = FakeUser32{c.hasContext, c.contextTakes, c.hasAware, {}};
        declareDpiAware(lookup);
        EXPECT_EQ(fake.calls, c.calls) << c.why;
    }
}

}  // namespace
