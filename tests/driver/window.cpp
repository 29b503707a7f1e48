#include "window.h"

namespace {

BOOL CALLBACK collectTop(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

}  // namespace

std::vector<HWND> topWindows() {
    std::vector<HWND> tops;
    EnumWindows(collectTop, reinterpret_cast<LPARAM>(&tops));
    return tops;
}

std::vector<HWND> childrenInOrder(HWND parent) {
    std::vector<HWND> v;
    for (HWND c = GetWindow(parent, GW_CHILD); c && v.size() < 1000; c = GetWindow(c, GW_HWNDNEXT)) v.push_back(c);
    return v;
}

bool isClass(HWND h, const wchar_t* cls) {
    wchar_t b[256];
    int n = GetClassNameW(h, b, 256);
    return n > 0 && CompareStringOrdinal(b, n, cls, -1, TRUE) == CSTR_EQUAL;
}

std::wstring winText(HWND h) {
    std::vector<wchar_t> buf(1024);
    for (;;) {
        int n = InternalGetWindowText(h, buf.data(), static_cast<int>(buf.size()));
        if (n < 0) n = 0;
        if (n < static_cast<int>(buf.size()) - 1 || buf.size() >= (1u << 22)) return std::wstring(buf.data(), n);
        buf.resize(buf.size() * 4);
    }
}

bool occluded(HWND h, const RECT& r) {
    int n = 0;
    for (HWND w = GetWindow(h, GW_HWNDPREV); w && n < 10000; w = GetWindow(w, GW_HWNDPREV), n++) {
        RECT o, x;
        if (IsWindowVisible(w) && GetWindowRect(w, &o) && IntersectRect(&x, &o, &r)) return true;
    }
    return false;
}
