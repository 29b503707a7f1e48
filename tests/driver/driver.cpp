// End-to-end test driver: starts a program inside a job object, records the
// processes of the job, finds every message box they show, answers it by
// script and writes what happened as JSON. See README.md beside this file.
//
// Build: x86_64-w64-mingw32-g++ -O2 -municode -Wall -Wextra -Werror -static
//        -o testdriver.exe tests/driver/driver.cpp -luser32 -lgdi32
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef WINVER
#define WINVER 0x0601
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

typedef long long i64;

namespace {

const i64 kTickMs = 15;
const i64 kSettleMinMs = 30;     // a box is not trusted as painted before this
const i64 kSettleMaxMs = 1500;   // give up waiting for stable pixels after this
const i64 kRepressMs = 1000;     // re-post the answer if the box is still up
const i64 kDrainAfterKillMs = 3000;
const UINT kKilledExitCode = 258;  // WAIT_TIMEOUT: marks processes we killed
const ULONG_PTR kPortKey = 0x4A4F42;

// ---------------------------------------------------------------- time

LARGE_INTEGER g_freq, g_t0;

i64 nowMs() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return (c.QuadPart - g_t0.QuadPart) * 1000 / g_freq.QuadPart;
}

// ---------------------------------------------------------------- JSON

// Every UTF-16 unit outside printable ASCII becomes \uXXXX, so lone
// surrogates and any other odd text survive unchanged.
void jsonStr(std::string& o, const std::wstring& s) {
    o += '"';
    for (wchar_t wc : s) {
        unsigned c = static_cast<unsigned short>(wc);
        switch (c) {
        case '"': o += "\\\""; continue;
        case '\\': o += "\\\\"; continue;
        case '\n': o += "\\n"; continue;
        case '\r': o += "\\r"; continue;
        case '\t': o += "\\t"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x7f) {
            o += static_cast<char>(c);
        } else {
            char b[8];
            snprintf(b, sizeof b, "\\u%04x", c);
            o += b;
        }
    }
    o += '"';
}

std::string jnum(i64 v) { return std::to_string(v); }

// ---------------------------------------------------------------- PNG

uint32_t g_crcTable[256];

void initCrc() {
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crcTable[n] = c;
    }
}

uint32_t crc32(const std::string& d, size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < d.size(); i++)
        c = g_crcTable[(c ^ static_cast<unsigned char>(d[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void be32(std::string& o, uint32_t v) {
    o += static_cast<char>(v >> 24);
    o += static_cast<char>(v >> 16);
    o += static_cast<char>(v >> 8);
    o += static_cast<char>(v);
}

void pngChunk(std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    be32(out, crc32(body, 0));
}

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, top row first
    bool operator==(const Image& o) const { return w == o.w && h == o.h && px == o.px; }
};

// 8-bit RGB, filter 0 on every row, zlib stream made of stored deflate blocks.
bool writePng(const std::wstring& path, const Image& img) {
    if (img.w <= 0 || img.h <= 0) return false;
    std::string raw;
    raw.reserve(static_cast<size_t>(img.h) * (1 + 3 * img.w));
    for (int y = 0; y < img.h; y++) {
        raw += '\0';
        for (int x = 0; x < img.w; x++) {
            uint32_t p = img.px[static_cast<size_t>(y) * img.w + x];
            raw += static_cast<char>((p >> 16) & 0xFF);
            raw += static_cast<char>((p >> 8) & 0xFF);
            raw += static_cast<char>(p & 0xFF);
        }
    }
    std::string z;
    z += '\x78';
    z += '\x01';
    size_t pos = 0;
    do {
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    be32(ihdr, static_cast<uint32_t>(img.w));
    be32(ihdr, static_cast<uint32_t>(img.h));
    ihdr += '\x08';  // bit depth
    ihdr += '\x02';  // colour type RGB
    ihdr += std::string(3, '\0');
    pngChunk(png, "IHDR", ihdr);
    pngChunk(png, "IDAT", z);
    pngChunk(png, "IEND", std::string());

    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------- pixels

HBITMAP makeDib(HDC dc, int w, int h, uint32_t** bits) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<uint32_t*>(p);
    return bmp;
}

// The box lives in another process, so its own DCs and icons are out of
// reach; what reached the screen is what a person would see anyway.
bool captureScreen(const RECT& r, Image& img) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    HDC scr = GetDC(nullptr);
    if (!scr) return false;
    HDC mem = CreateCompatibleDC(scr);
    uint32_t* bits = nullptr;
    HBITMAP bmp = makeDib(scr, w, h, &bits);
    bool ok = false;
    if (mem && bmp && bits) {
        HGDIOBJ old = SelectObject(mem, bmp);
        ok = BitBlt(mem, 0, 0, w, h, scr, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
        GdiFlush();
        if (ok) {
            img.w = w;
            img.h = h;
            img.px.assign(bits, bits + static_cast<size_t>(w) * h);
            for (auto& p : img.px) p &= 0xFFFFFF;
        }
        SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, scr);
    return ok;
}

Image crop(const Image& src, int x0, int y0, int w, int h) {
    Image out;
    out.w = w;
    out.h = h;
    out.px.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int sx = x0 + x, sy = y0 + y;
            if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h)
                out.px[static_cast<size_t>(y) * w + x] = src.px[static_cast<size_t>(sy) * src.w + sx];
        }
    return out;
}

// icon == nullptr renders just the background (the "no icon" reference).
Image renderIcon(HICON icon, int w, int h, uint32_t bg) {
    Image img;
    HDC scr = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(scr);
    uint32_t* bits = nullptr;
    HBITMAP bmp = makeDib(scr, w, h, &bits);
    if (mem && bmp && bits) {
        HGDIOBJ old = SelectObject(mem, bmp);
        HBRUSH br = CreateSolidBrush(RGB((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));
        RECT rc = {0, 0, w, h};
        FillRect(mem, &rc, br);
        DeleteObject(br);
        if (icon) DrawIconEx(mem, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
        GdiFlush();
        img.w = w;
        img.h = h;
        img.px.assign(bits, bits + static_cast<size_t>(w) * h);
        for (auto& p : img.px) p &= 0xFFFFFF;
        SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, scr);
    return img;
}

i64 sad(const Image& a, const Image& b) {
    if (a.w != b.w || a.h != b.h) return -1;
    i64 s = 0;
    for (size_t i = 0; i < a.px.size(); i++) {
        uint32_t p = a.px[i], q = b.px[i];
        for (int sh = 0; sh < 24; sh += 8) {
            int d = static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((q >> sh) & 0xFF);
            s += d < 0 ? -d : d;
        }
    }
    return s;
}

bool uniform(const Image& a) {
    for (uint32_t p : a.px)
        if (p != a.px[0]) return false;
    return true;
}

struct IconKind {
    const char* name;
    LPCWSTR res;
};
const IconKind kIcons[] = {
    {"error", IDI_HAND},
    {"warning", IDI_EXCLAMATION},
    {"question", IDI_QUESTION},
    {"information", IDI_ASTERISK},
};

// ---------------------------------------------------------------- windows

std::wstring className(HWND h) {
    wchar_t b[256];
    int n = GetClassNameW(h, b, 256);
    return std::wstring(b, n > 0 ? n : 0);
}

// Reads the text the window manager keeps for the window: no message is sent,
// so a hung box cannot hang the driver.
std::wstring winText(HWND h) {
    std::vector<wchar_t> buf(1024);
    for (;;) {
        int n = InternalGetWindowText(h, buf.data(), static_cast<int>(buf.size()));
        if (n < 0) n = 0;
        if (n < static_cast<int>(buf.size()) - 1 || buf.size() >= (1u << 22))
            return std::wstring(buf.data(), n);
        buf.resize(buf.size() * 4);
    }
}

bool eqNoCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::vector<HWND> childrenInOrder(HWND parent) {
    std::vector<HWND> v;
    for (HWND c = GetWindow(parent, GW_CHILD); c && v.size() < 1000; c = GetWindow(c, GW_HWNDNEXT))
        v.push_back(c);
    return v;
}

// True when a visible window above h in the z-order covers part of r.
bool occluded(HWND h, const RECT& r) {
    int n = 0;
    for (HWND w = GetWindow(h, GW_HWNDPREV); w && n < 10000; w = GetWindow(w, GW_HWNDPREV), n++) {
        RECT o, x;
        if (IsWindowVisible(w) && GetWindowRect(w, &o) && IntersectRect(&x, &o, &r)) return true;
    }
    return false;
}

BOOL CALLBACK collectTop(HWND h, LPARAM lp) {
    reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
    return TRUE;
}

// ---------------------------------------------------------------- processes

std::wstring quoteArg(const std::wstring& a) {
    if (!a.empty() && a.find_first_of(L" \t\n\v\"") == std::wstring::npos) return a;
    std::wstring r = L"\"";
    for (size_t i = 0;; i++) {
        size_t bs = 0;
        while (i < a.size() && a[i] == L'\\') {
            i++;
            bs++;
        }
        if (i == a.size()) {
            r.append(bs * 2, L'\\');
            break;
        }
        if (a[i] == L'"') {
            r.append(bs * 2 + 1, L'\\');
            r += L'"';
        } else {
            r.append(bs, L'\\');
            r += a[i];
        }
    }
    r += L'"';
    return r;
}

// Name of an environment entry; entries such as "=C:=C:\x" keep their
// leading '=' as part of the name.
std::wstring envName(const std::wstring& e) {
    size_t eq = e.find(L'=', 1);
    return eq == std::wstring::npos ? e : e.substr(0, eq);
}

struct EnvOp {
    bool set;
    std::wstring name, value;
};

std::vector<wchar_t> buildEnv(const std::vector<EnvOp>& ops) {
    std::vector<std::wstring> entries;
    if (LPWCH blk = GetEnvironmentStringsW()) {
        for (const wchar_t* p = blk; *p; p += wcslen(p) + 1) entries.emplace_back(p);
        FreeEnvironmentStringsW(blk);
    }
    for (const EnvOp& op : ops) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const std::wstring& e) { return eqNoCase(envName(e), op.name); }),
                      entries.end());
        if (op.set) entries.push_back(op.name + L"=" + op.value);
    }
    // Windows keeps its blocks sorted by upper-cased name; do the same.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        std::wstring na = envName(a), nb = envName(b);
        return CompareStringOrdinal(na.data(), static_cast<int>(na.size()), nb.data(),
                                    static_cast<int>(nb.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::vector<wchar_t> blk;
    for (const auto& e : entries) {
        blk.insert(blk.end(), e.begin(), e.end());
        blk.push_back(0);
    }
    if (blk.empty()) blk.push_back(0);
    blk.push_back(0);
    return blk;
}

// ---------------------------------------------------------------- driver

struct Answer {
    int hold = 0;
    int id = 0;
};

struct Options {
    std::wstring out, cwd, shots;
    i64 timeoutMs = 60000;
    bool waitAll = true;
    bool stdoutPipe = false;
    std::vector<EnvOp> env;
    std::vector<Answer> answers;
    std::vector<std::wstring> argv;  // program then its arguments
};

struct Proc {
    DWORD pid = 0;
    HANDLE h = nullptr;
    bool exited = false;
};

// A process event is written at the end because Wine cannot tell a new
// process's image path at once; it is asked again on later ticks.
struct Start {
    i64 t = 0;
    size_t seq = 0;
    DWORD pid = 0;
    HANDLE h = nullptr;
    bool main = false;
    const char* via = "";
    bool haveImage = false;
    int tries = 0;
    std::wstring image;
};

struct Box {
    HWND hwnd = nullptr;
    int index = 0;
    size_t seq = 0;
    DWORD pid = 0;
    std::wstring caption, text;
    std::vector<std::pair<int, std::wstring>> buttons;
    int defaultId = -1;
    HWND iconHwnd = nullptr;
    i64 shownT = 0, answeredT = -1, closedT = -1, lastPressT = -1;
    enum { Settling, Holding, Answered, Closed } state = Settling;
    Image last;
    RECT lastRect = {};
    RECT lastIconRect = {};
    int stable = 0;
    int raises = 0;
    bool occluded = false;
    std::string icon = "none";
    std::map<std::string, i64> scores;
    bool scripted = false;
    int hold = 0;
    int wanted = -1;
    int answer = -1;
    std::string answerError;
    std::wstring shot;
};

struct Event {
    i64 t;
    size_t seq;
    std::string json;
};

class Driver {
public:
    explicit Driver(const Options& o) : opt_(o) {}
    int run();

private:
    void record(i64 t, const std::string& json) { events_.push_back({t, seq_++, json}); }
    Proc* addProcess(DWORD pid, const char* via);
    void queryImages();
    void processExited(Proc& p, const char* via);
    void drainPort(DWORD waitMs);
    void pollJob();
    bool jobEmpty();
    bool inJob(DWORD pid);
    void scanBoxes();
    void serviceBox(Box& b, bool& captureBusy);
    void settle(Box& b);
    void press(Box& b);
    bool writeResult(const std::string* startError);

    const Options& opt_;
    HANDLE job_ = nullptr, port_ = nullptr;
    PROCESS_INFORMATION pi_ = {};
    std::map<DWORD, Proc> procs_;
    std::vector<Box> boxes_;
    std::set<HWND> seenBoxes_, foreign_;
    std::vector<Event> events_;
    std::vector<Start> starts_;
    size_t seq_ = 0, nextAnswer_ = 0;
    bool activeZero_ = false, mainExited_ = false, killed_ = false, timedOut_ = false;
    bool portOk_ = false;
    std::map<std::string, int> portMessages_;  // by kind, to show what the port delivers
    DWORD mainCode_ = 0;
    bool mainHasCode_ = false;
    std::vector<DWORD> leftRunning_;
    std::wstring cmdLine_, appName_;
    i64 endT_ = 0;
    // With --stdout-pipe: when the reader of the program's output saw its
    // end, that is, when the last process holding the pipe let go of it.
    HANDLE pipeRead_ = nullptr;
    volatile i64 stdoutEndT_ = -1;
    static DWORD WINAPI readToEnd(void* self);
};

Proc* Driver::addProcess(DWORD pid, const char* via) {
    auto it = procs_.find(pid);
    if (it != procs_.end()) {
        if (!it->second.exited) return &it->second;
        // pid reused inside the job after the first holder ended; its handle
        // stays open, its Start record still uses it
        procs_.erase(it);
    }
    Proc p;
    p.pid = pid;
    bool isMain = pid == pi_.dwProcessId;
    p.h = isMain ? pi_.hProcess
                 : OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    Start st;
    st.t = nowMs();
    st.seq = seq_++;
    st.pid = pid;
    st.h = p.h;
    st.main = isMain;
    st.via = via;
    starts_.push_back(st);
    queryImages();
    return &(procs_[pid] = p);
}

void Driver::queryImages() {
    for (Start& st : starts_) {
        if (st.haveImage || !st.h || st.tries++ > 200) continue;
        std::vector<wchar_t> b(32768);
        DWORD n = static_cast<DWORD>(b.size());
        if (QueryFullProcessImageNameW(st.h, 0, b.data(), &n) && n > 0) {
            st.image.assign(b.data(), n);
            st.haveImage = true;
        }
    }
}

void Driver::processExited(Proc& p, const char* via) {
    if (p.exited) return;
    p.exited = true;
    bool haveCode = false;
    DWORD code = 0;
    queryImages();
    if (p.h) {
        // The job message can come a moment before the process object is signalled.
        WaitForSingleObject(p.h, 500);
        haveCode = GetExitCodeProcess(p.h, &code) && code != STILL_ACTIVE;
    }
    std::string j = "{\"t\": " + jnum(nowMs()) + ", \"kind\": \"exit\", \"pid\": " + jnum(p.pid) + ", \"code\": " +
                    (haveCode ? jnum(code) : std::string("null"));
    if (killed_) j += ", \"killed\": true";
    j += std::string(", \"via\": \"") + via + "\"}";
    record(nowMs(), j);
    if (p.pid == pi_.dwProcessId) {
        mainExited_ = true;
        mainHasCode_ = haveCode && !killed_;  // a code we forced is not its own
        mainCode_ = code;
    }
}

void Driver::drainPort(DWORD waitMs) {
    if (!portOk_) {
        Sleep(waitMs);
        return;
    }
    DWORD msg = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED ov = nullptr;
    while (GetQueuedCompletionStatus(port_, &msg, &key, &ov, waitMs)) {
        waitMs = 0;
        if (key != kPortKey) continue;
        DWORD pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(ov));
        switch (msg) {
        case JOB_OBJECT_MSG_NEW_PROCESS:
            portMessages_["new"]++;
            addProcess(pid, "port");
            break;
        case JOB_OBJECT_MSG_EXIT_PROCESS:
        case JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS: {
            portMessages_[msg == JOB_OBJECT_MSG_EXIT_PROCESS ? "exit" : "abnormalExit"]++;
            auto it = procs_.find(pid);
            Proc* p = it != procs_.end() ? &it->second : nullptr;
            if (!p) p = addProcess(pid, "port");  // ended before we saw it start
            processExited(*p, "port");
            break;
        }
        case JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO:
            portMessages_["zero"]++;
            activeZero_ = true;
            break;
        default:
            portMessages_["other"]++;
            break;
        }
    }
}

// Second source of truth beside the completion port: catches processes and
// exits the port missed, and works where the port is not delivered at all.
void Driver::pollJob() {
    std::vector<char> buf(sizeof(JOBOBJECT_BASIC_PROCESS_ID_LIST) + 1024 * sizeof(ULONG_PTR));
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buf.data());
    if (QueryInformationJobObject(job_, JobObjectBasicProcessIdList, list, static_cast<DWORD>(buf.size()), nullptr)) {
        for (DWORD i = 0; i < list->NumberOfProcessIdsInList; i++) {
            DWORD pid = static_cast<DWORD>(list->ProcessIdList[i]);
            auto it = procs_.find(pid);
            if (it == procs_.end()) {
                addProcess(pid, "poll");
            } else if (it->second.exited && it->second.h &&
                       WaitForSingleObject(it->second.h, 0) == WAIT_OBJECT_0) {
                // Still listed though ended: either the list lags or the pid was
                // reused. Only a live process under that pid counts as new.
                HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
                if (h) {
                    if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) addProcess(pid, "poll");
                    CloseHandle(h);
                }
            }
        }
    }
    for (auto& kv : procs_) {
        Proc& p = kv.second;
        if (!p.exited && p.h && WaitForSingleObject(p.h, 0) == WAIT_OBJECT_0) processExited(p, "poll");
    }
}

bool Driver::jobEmpty() {
    if (activeZero_) return true;
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION acc = {};
    if (!QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &acc, sizeof acc, nullptr))
        return false;
    if (acc.ActiveProcesses != 0) return false;
    for (auto& kv : procs_)
        if (!kv.second.exited && kv.second.h) return false;
    return true;
}

bool Driver::inJob(DWORD pid) {
    auto it = procs_.find(pid);
    if (it != procs_.end() && !it->second.exited) return true;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h) return false;
    BOOL r = FALSE;
    bool in = IsProcessInJob(h, job_, &r) && r;
    CloseHandle(h);
    if (in) addProcess(pid, "box");
    return in;
}

void Driver::scanBoxes() {
    std::vector<HWND> tops;
    EnumWindows(collectTop, reinterpret_cast<LPARAM>(&tops));
    for (HWND h : tops) {
        if (seenBoxes_.count(h) || foreign_.count(h)) continue;
        if (!IsWindowVisible(h)) continue;
        if (className(h) != L"#32770") continue;
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (!inJob(pid)) {
            foreign_.insert(h);
            continue;
        }
        seenBoxes_.insert(h);
        Box b;
        b.hwnd = h;
        b.index = static_cast<int>(boxes_.size());
        b.seq = seq_++;
        b.pid = pid;
        b.shownT = nowMs();
        b.caption = winText(h);
        bool haveText = false;
        for (HWND c : childrenInOrder(h)) {
            std::wstring cls = className(c);
            LONG style = GetWindowLongW(c, GWL_STYLE);
            int id = GetDlgCtrlID(c);
            if (eqNoCase(cls, L"Button")) {
                if (style & WS_VISIBLE) {
                    b.buttons.push_back({id, winText(c)});
                    // The style, not DM_GETDEFID: Wine answers IDOK to that even
                    // in a Yes/No box.
                    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && b.defaultId < 0) b.defaultId = id;
                }
            } else if (eqNoCase(cls, L"Static")) {
                if ((style & SS_TYPEMASK) == SS_ICON) {
                    // Wine leaves the icon static visible (over the text) in
                    // boxes without an icon; only an icon it holds counts.
                    DWORD_PTR icon = 0;
                    bool empty = SendMessageTimeoutW(c, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 500, &icon) && !icon;
                    if ((style & WS_VISIBLE) && !empty && !b.iconHwnd) b.iconHwnd = c;
                } else if ((id & 0xFFFF) == 0xFFFF && !haveText) {
                    b.text = winText(c);
                    haveText = true;
                }
            }
        }
        if (nextAnswer_ < opt_.answers.size()) {
            const Answer& a = opt_.answers[nextAnswer_++];
            b.scripted = true;
            b.hold = a.hold;
            b.wanted = a.id;
        }
        boxes_.push_back(b);
    }
}

void Driver::settle(Box& b) {
    RECT r;
    if (!GetWindowRect(b.hwnd, &r)) return;
    RECT ir = {};
    if (b.iconHwnd) GetWindowRect(b.iconHwnd, &ir);
    i64 age = nowMs() - b.shownT;
    // Wine centres every box at the same place, so one box can hide another.
    // The pixels are read from the screen: bring the box to the top first.
    b.occluded = occluded(b.hwnd, r);
    if (b.occluded && age < kSettleMaxMs) {
        DWORD_PTR unused = 0;
        if (b.raises < 20 && SendMessageTimeoutW(b.hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &unused)) {
            SetWindowPos(b.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            b.raises++;
        }
        b.stable = 0;
        return;
    }
    Image img;
    if (captureScreen(r, img)) {
        bool same = img == b.last && EqualRect(&r, &b.lastRect);
        b.stable = same ? b.stable + 1 : 0;
        b.last = img;
        b.lastRect = r;
        b.lastIconRect = ir;
    }
    bool painted = !b.last.px.empty() && !uniform(b.last);
    if (b.iconHwnd && painted) {
        Image ic = crop(b.last, ir.left - r.left, ir.top - r.top, ir.right - ir.left, ir.bottom - ir.top);
        painted = !ic.px.empty() && !uniform(ic);
    }
    if (!(age >= kSettleMaxMs || (age >= kSettleMinMs && b.stable >= 2 && painted))) return;

    if (b.iconHwnd && !b.last.px.empty()) {
        r = b.lastRect;
        ir = b.lastIconRect;
        int w = ir.right - ir.left, h = ir.bottom - ir.top;
        int ix = ir.left - r.left, iy = ir.top - r.top;
        Image ic = crop(b.last, ix, iy, w, h);
        // Background just left of the icon: the box's own face colour.
        uint32_t bg = ic.px.empty() ? 0 : ic.px[0];
        if (ix >= 2 && iy >= 0 && iy < b.last.h) bg = b.last.px[static_cast<size_t>(iy) * b.last.w + ix - 2];
        i64 best = -1;
        std::string bestName = "none";
        i64 blank = sad(ic, renderIcon(nullptr, w, h, bg));
        b.scores["none"] = blank;
        best = blank;
        for (const IconKind& k : kIcons) {
            i64 s = sad(ic, renderIcon(LoadIconW(nullptr, k.res), w, h, bg));
            b.scores[k.name] = s;
            if (s >= 0 && (best < 0 || s < best)) {
                best = s;
                bestName = k.name;
            }
        }
        // A stock icon matches to within rounding; anything far from all
        // four (a user icon, a broken capture) is not guessed at.
        b.icon = bestName != "none" && best * 4 > blank ? "unknown" : bestName;
    } else if (b.iconHwnd) {
        b.icon = "unknown";  // the screen could not be read
    }
    if (!opt_.shots.empty() && !b.last.px.empty()) {
        wchar_t name[64];
        swprintf(name, 64, L"%02d-%lu.png", b.index, static_cast<unsigned long>(b.pid));
        std::wstring path = opt_.shots;
        if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
        path += name;
        if (writePng(path, b.last)) b.shot = path;
    }
    b.state = Box::Holding;
}

void Driver::press(Box& b) {
    HWND btn = nullptr;
    for (HWND c : childrenInOrder(b.hwnd))
        if (GetDlgCtrlID(c) == b.answer && eqNoCase(className(c), L"Button")) btn = c;
    PostMessageW(b.hwnd, WM_COMMAND, MAKEWPARAM(b.answer, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
    b.lastPressT = nowMs();
}

// captureBusy: one box at a time is brought up and read from the screen, so
// two boxes cannot keep raising themselves over each other.
void Driver::serviceBox(Box& b, bool& captureBusy) {
    if (b.state == Box::Closed) return;
    if (!IsWindow(b.hwnd) || !IsWindowVisible(b.hwnd)) {
        b.state = Box::Closed;
        b.closedT = nowMs();
        if (!IsWindow(b.hwnd)) seenBoxes_.erase(b.hwnd);  // the handle may be reused later
        return;
    }
    if (b.state == Box::Settling && !captureBusy) {
        settle(b);
        captureBusy = b.state == Box::Settling;
    }
    if (b.state == Box::Holding && nowMs() >= b.shownT + b.hold) {
        int first = b.buttons.empty() ? -1 : b.buttons[0].first;
        if (b.scripted) {
            bool present = false;
            for (auto& bt : b.buttons) present |= bt.first == b.wanted;
            if (present) {
                b.answer = b.wanted;
            } else {
                // Never press a button the box does not show; end it the
                // way an unscripted box ends and say so.
                b.answer = first;
                b.answerError = "no button with id " + std::to_string(b.wanted);
            }
        } else {
            b.answer = first;
        }
        b.answeredT = nowMs();
        b.state = Box::Answered;
        if (b.answer < 0) {
            b.answerError = "box has no buttons; sent WM_CLOSE";
            PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
            b.lastPressT = nowMs();
        } else {
            press(b);
        }
        return;
    }
    if (b.state == Box::Answered && nowMs() - b.lastPressT >= kRepressMs) {
        if (b.answer >= 0) {
            press(b);
        } else {
            PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
            b.lastPressT = nowMs();
        }
    }
}

bool Driver::writeResult(const std::string* startError) {
    std::vector<Event> ev = events_;
    for (const Start& st : starts_) {
        std::string j = "{\"t\": " + jnum(st.t) + ", \"kind\": \"process\", \"pid\": " + jnum(st.pid) + ", \"image\": ";
        if (st.haveImage)
            jsonStr(j, st.image);
        else
            j += "null";
        j += std::string(", \"main\": ") + (st.main ? "true" : "false") + ", \"via\": \"" + st.via + "\"}";
        ev.push_back({st.t, st.seq, j});
    }
    for (const Box& b : boxes_) {
        std::string j = "{\"t\": " + jnum(b.shownT) + ", \"kind\": \"box\", \"index\": " + jnum(b.index) +
                        ", \"pid\": " + jnum(b.pid) + ", \"caption\": ";
        jsonStr(j, b.caption);
        j += ", \"text\": ";
        jsonStr(j, b.text);
        j += ", \"buttons\": [";
        for (size_t i = 0; i < b.buttons.size(); i++) {
            if (i) j += ", ";
            j += "{\"id\": " + jnum(b.buttons[i].first) + ", \"text\": ";
            jsonStr(j, b.buttons[i].second);
            j += "}";
        }
        j += "], \"defaultId\": " + (b.defaultId >= 0 ? jnum(b.defaultId) : std::string("null"));
        j += ", \"icon\": \"" + b.icon + "\", \"iconScores\": {";
        bool firstScore = true;
        for (auto& kv : b.scores) {
            if (!firstScore) j += ", ";
            firstScore = false;
            j += "\"" + kv.first + "\": " + jnum(kv.second);
        }
        j += "}";
        if (b.occluded) j += ", \"occluded\": true";  // pixels may show another window
        if (b.raises) j += ", \"raised\": " + jnum(b.raises);
        j += ", \"answer\": " + (b.answer >= 0 ? jnum(b.answer) : std::string("null"));
        j += std::string(", \"scripted\": ") + (b.scripted ? "true" : "false");
        if (b.scripted) j += ", \"wanted\": " + jnum(b.wanted) + ", \"hold\": " + jnum(b.hold);
        if (!b.answerError.empty()) j += ", \"answerError\": \"" + b.answerError + "\"";
        j += ", \"shownT\": " + jnum(b.shownT);
        j += ", \"answeredT\": " + (b.answeredT >= 0 ? jnum(b.answeredT) : std::string("null"));
        j += ", \"closedT\": " + (b.closedT >= 0 ? jnum(b.closedT) : std::string("null"));
        j += ", \"shot\": ";
        if (b.shot.empty())
            j += "null";
        else
            jsonStr(j, b.shot);
        j += "}";
        ev.push_back({b.shownT, b.seq, j});
    }
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
        return a.t != b.t ? a.t < b.t : a.seq < b.seq;
    });

    std::string o = "{\"exitCode\": ";
    o += mainHasCode_ ? jnum(mainCode_) : std::string("null");
    o += std::string(", \"timedOut\": ") + (timedOut_ ? "true" : "false");
    if (startError) o += ", \"startError\": " + *startError;
    o += ", \"program\": ";
    jsonStr(o, appName_);
    o += ", \"commandLine\": ";
    jsonStr(o, cmdLine_);
    o += std::string(", \"wait\": \"") + (opt_.waitAll ? "all" : "main") + "\"";
    o += ", \"timeoutMs\": " + jnum(opt_.timeoutMs);
    o += ", \"durationMs\": " + jnum(endT_);
    if (opt_.stdoutPipe) {
        i64 end = stdoutEndT_;
        o += ", \"stdoutEndT\": " + (end >= 0 ? jnum(end) : std::string("null"));
    }
    o += std::string(", \"jobPort\": ") + (portOk_ ? "true" : "false");
    o += ", \"jobPortMessages\": {";
    for (auto it = portMessages_.begin(); it != portMessages_.end(); ++it)
        o += (it == portMessages_.begin() ? "\"" : ", \"") + it->first + "\": " + jnum(it->second);
    o += "}";
    o += ", \"leftRunning\": [";
    for (size_t i = 0; i < leftRunning_.size(); i++) o += (i ? ", " : "") + jnum(leftRunning_[i]);
    o += "], \"events\": [";
    for (size_t i = 0; i < ev.size(); i++) o += std::string(i ? ",\n  " : "\n  ") + ev[i].json;
    o += "\n]}\n";

    FILE* f = _wfopen(opt_.out.c_str(), L"wb");
    if (!f) {
        fwprintf(stderr, L"testdriver: cannot write %ls\n", opt_.out.c_str());
        return false;
    }
    bool ok = fwrite(o.data(), 1, o.size(), f) == o.size();
    return fclose(f) == 0 && ok;
}

bool createDirs(const std::wstring& dir) {
    if (dir.empty()) return false;
    DWORD a = GetFileAttributesW(dir.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = dir.find_last_of(L"\\/");
    if (cut != std::wstring::npos && cut > 0 && dir[cut - 1] != L':') createDirs(dir.substr(0, cut));
    return CreateDirectoryW(dir.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

int Driver::run() {
    // Touch the desktop first: if Wine has to start its desktop process, it
    // starts it from us, outside the job, not from the program under test.
    GetDesktopWindow();

    if (!opt_.shots.empty() && !createDirs(opt_.shots)) {
        fwprintf(stderr, L"testdriver: cannot create %ls\n", opt_.shots.c_str());
        return 2;
    }

    const std::wstring& prog = opt_.argv[0];
    appName_ = prog;
    if (GetFileAttributesW(prog.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // CreateProcessW does not search PATH for an application name.
        std::vector<wchar_t> b(32768);
        DWORD n = SearchPathW(nullptr, prog.c_str(), L".exe", static_cast<DWORD>(b.size()), b.data(), nullptr);
        if (n > 0 && n < b.size()) appName_.assign(b.data(), n);
    }
    cmdLine_ = L"\"" + prog + L"\"";
    for (size_t i = 1; i < opt_.argv.size(); i++) cmdLine_ += L" " + quoteArg(opt_.argv[i]);

    job_ = CreateJobObjectW(nullptr, nullptr);
    if (!job_) {
        std::string e = jnum(GetLastError());
        writeResult(&e);
        return 3;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION lim = {};
    lim.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &lim, sizeof lim);
    port_ = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (port_) {
        JOBOBJECT_ASSOCIATE_COMPLETION_PORT acp = {};
        acp.CompletionKey = reinterpret_cast<PVOID>(kPortKey);
        acp.CompletionPort = port_;
        portOk_ = SetInformationJobObject(job_, JobObjectAssociateCompletionPortInformation, &acp, sizeof acp) != 0;
    }

    std::vector<wchar_t> env = buildEnv(opt_.env);
    std::vector<wchar_t> cmd(cmdLine_.begin(), cmdLine_.end());
    cmd.push_back(0);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    // The program's own standard handles are a file, not the null device, so
    // that a child it starts shows whether the program gave it the null
    // device or left it what the program had.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    wchar_t folder[MAX_PATH], name[MAX_PATH];
    HANDLE stdio = INVALID_HANDLE_VALUE;
    if (GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, L"drv", 0, name))
        stdio = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (stdio != INVALID_HANDLE_VALUE) {
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = si.hStdOutput = si.hStdError = stdio;
    }
    HANDLE pipeRead = nullptr, pipeWrite = nullptr;
    if (opt_.stdoutPipe) {
        if (stdio == INVALID_HANDLE_VALUE || !CreatePipe(&pipeRead, &pipeWrite, &inherit, 0) ||
            !SetHandleInformation(pipeRead, HANDLE_FLAG_INHERIT, 0)) {
            fwprintf(stderr, L"testdriver: cannot make the output pipe\n");
            return 2;
        }
        si.hStdOutput = pipeWrite;
    }
    QueryPerformanceCounter(&g_t0);
    if (!CreateProcessW(appName_.c_str(), cmd.data(), nullptr, nullptr, stdio != INVALID_HANDLE_VALUE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, env.data(),
                        opt_.cwd.empty() ? nullptr : opt_.cwd.c_str(), &si, &pi_)) {
        DWORD err = GetLastError();
        std::string e = jnum(err);
        fwprintf(stderr, L"testdriver: cannot start %ls (error %lu)\n", appName_.c_str(),
                 static_cast<unsigned long>(err));
        writeResult(&e);
        return 3;
    }
    if (!AssignProcessToJobObject(job_, pi_.hProcess)) {
        DWORD err = GetLastError();
        TerminateProcess(pi_.hProcess, kKilledExitCode);
        std::string e = jnum(err);
        fwprintf(stderr, L"testdriver: cannot put the program in a job (error %lu)\n",
                 static_cast<unsigned long>(err));
        writeResult(&e);
        return 3;
    }
    drainPort(0);  // takes the port's record of the main process first
    addProcess(pi_.dwProcessId, "start");
    ResumeThread(pi_.hThread);
    if (stdio != INVALID_HANDLE_VALUE) CloseHandle(stdio);  // the program has its own
    if (pipeWrite) {
        CloseHandle(pipeWrite);
        pipeRead_ = pipeRead;
        HANDLE reader = CreateThread(nullptr, 0, readToEnd, this, 0, nullptr);
        if (reader) CloseHandle(reader);
    }

    i64 nextTick = nowMs();
    for (;;) {
        i64 now = nowMs();
        drainPort(static_cast<DWORD>(nextTick > now ? nextTick - now : 0));
        nextTick = nowMs() + kTickMs;
        pollJob();
        queryImages();
        scanBoxes();
        bool captureBusy = false;
        for (Box& b : boxes_) serviceBox(b, captureBusy);
        if (opt_.waitAll ? jobEmpty() : mainExited_) break;
        if (nowMs() >= opt_.timeoutMs) {
            timedOut_ = true;
            break;
        }
    }

    if (timedOut_) {
        killed_ = true;
        TerminateJobObject(job_, kKilledExitCode);
        i64 until = nowMs() + kDrainAfterKillMs;
        while (nowMs() < until) {
            drainPort(kTickMs);
            pollJob();
            if (jobEmpty()) break;
        }
    }
    drainPort(0);
    for (Box& b : boxes_) {
        if (b.state != Box::Closed && (!IsWindow(b.hwnd) || !IsWindowVisible(b.hwnd))) {
            b.state = Box::Closed;
            b.closedT = nowMs();
        }
    }
    for (auto& kv : procs_)
        if (!kv.second.exited && !(kv.second.h && WaitForSingleObject(kv.second.h, 0) == WAIT_OBJECT_0))
            leftRunning_.push_back(kv.first);
    endT_ = nowMs();
    bool ok = writeResult(nullptr);
    // Whatever is left is ended by KILL_ON_JOB_CLOSE when the job handle goes.
    CloseHandle(job_);
    return ok ? 0 : 4;
}

DWORD WINAPI Driver::readToEnd(void* self) {
    auto d = static_cast<Driver*>(self);
    char buf[512];
    DWORD n = 0;
    while (ReadFile(d->pipeRead_, buf, sizeof buf, &n, nullptr)) {
    }
    d->stdoutEndT_ = nowMs();
    CloseHandle(d->pipeRead_);
    return 0;
}

// ---------------------------------------------------------------- self-test modes

int showBox(int argc, wchar_t** argv) {
    if (argc != 5) {
        fwprintf(stderr, L"usage: testdriver --show-box STYLE CAPTION TEXT\n");
        return 2;
    }
    UINT style = static_cast<UINT>(wcstoul(argv[2], nullptr, 16));
    std::wstring text;
    for (const wchar_t* p = argv[4]; *p; p++) {
        if (p[0] == L'\\' && p[1] == L'n') {
            text += L'\n';
            p++;
        } else {
            text += *p;
        }
    }
    int r = MessageBoxW(nullptr, text.c_str(), argv[3], style);
    if (r <= 0) {  // Windows fails with 0; Wine without a display returns -1
        DWORD e = GetLastError();
        fwprintf(stderr, L"testdriver: MessageBoxW failed, error %lu\n", static_cast<unsigned long>(e));
    }
    return r;
}

// Writes this process's environment and current folder as JSON, so that
// --set/--unset/--cwd can be checked exactly, non-ASCII included.
int envJson(int argc, wchar_t** argv) {
    if (argc != 3) {
        fwprintf(stderr, L"usage: testdriver --env-json FILE\n");
        return 2;
    }
    std::string o = "{\"cwd\": ";
    std::vector<wchar_t> cwd(32768);
    DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(cwd.size()), cwd.data());
    jsonStr(o, std::wstring(cwd.data(), n < cwd.size() ? n : 0));
    o += ", \"env\": [";
    bool first = true;
    if (LPWCH blk = GetEnvironmentStringsW()) {
        for (const wchar_t* p = blk; *p; p += wcslen(p) + 1) {
            if (!first) o += ",\n  ";
            first = false;
            jsonStr(o, p);
        }
        FreeEnvironmentStringsW(blk);
    }
    o += "]}\n";
    FILE* f = _wfopen(argv[2], L"wb");
    if (!f) return 3;
    bool ok = fwrite(o.data(), 1, o.size(), f) == o.size();
    return fclose(f) == 0 && ok ? 0 : 3;
}

// A program that takes as long as told and ends with the given code.
int sleepMode(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) {
        fwprintf(stderr, L"usage: testdriver --sleep MS [EXITCODE]\n");
        return 2;
    }
    Sleep(static_cast<DWORD>(wcstoul(argv[2], nullptr, 10)));
    return argc == 4 ? static_cast<int>(wcstoul(argv[3], nullptr, 0)) : 0;
}

// Starts each PROGRAM ARGS... (groups split by --then) as a child and ends at
// once: a process tree whose root ends before its children do.
int spawnMode(int argc, wchar_t** argv) {
    int i = 2;
    while (i < argc) {
        std::wstring prog = argv[i], cmd = L"\"" + prog + L"\"";
        for (i++; i < argc && std::wstring(argv[i]) != L"--then"; i++) cmd += L" " + quoteArg(argv[i]);
        i++;  // past --then
        std::vector<wchar_t> buf(cmd.begin(), cmd.end());
        buf.push_back(0);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(prog.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            fwprintf(stderr, L"testdriver: cannot start %ls (error %lu)\n", prog.c_str(),
                     static_cast<unsigned long>(GetLastError()));
            return 3;
        }
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    if (argc < 3) {
        fwprintf(stderr, L"usage: testdriver --spawn PROGRAM [ARGS...] [--then PROGRAM [ARGS...]]...\n");
        return 2;
    }
    return 0;
}

void usage() {
    fwprintf(stderr,
             L"usage: testdriver --out RESULT.json [--timeout-ms N] [--cwd DIR] [--set NAME=VALUE]...\n"
             L"                  [--unset NAME]... [--answer ANSWER]... [--shots DIR] [--wait all|main]\n"
             L"                  [--stdout-pipe]\n"
             L"                  -- PROGRAM [ARGS...]\n"
             L"       testdriver --show-box STYLE CAPTION TEXT\n"
             L"       testdriver --env-json FILE\n"
             L"       testdriver --sleep MS [EXITCODE]\n"
             L"       testdriver --spawn PROGRAM [ARGS...] [--then PROGRAM [ARGS...]]...\n"
             L"ANSWER: [hold:MS:](ok|cancel|abort|retry|ignore|yes|no|tryagain|continue|ID)\n");
}

bool parseInt(const std::wstring& s, i64& v) {
    if (s.empty()) return false;
    wchar_t* end = nullptr;
    long long r = wcstoll(s.c_str(), &end, 0);
    if (*end || r < 0) return false;
    v = r;
    return true;
}

bool parseAnswer(const std::wstring& text, Answer& a) {
    std::wstring s = text;
    if (s.compare(0, 5, L"hold:") == 0) {
        size_t c = s.find(L':', 5);
        i64 ms;
        if (c == std::wstring::npos || !parseInt(s.substr(5, c - 5), ms) || ms > i64(24) * 3600 * 1000) return false;
        a.hold = static_cast<int>(ms);
        s = s.substr(c + 1);
    }
    static const struct {
        const wchar_t* name;
        int id;
    } names[] = {{L"ok", IDOK},         {L"cancel", IDCANCEL},    {L"abort", IDABORT},
                 {L"retry", IDRETRY},   {L"ignore", IDIGNORE},    {L"yes", IDYES},
                 {L"no", IDNO},         {L"tryagain", IDTRYAGAIN}, {L"continue", IDCONTINUE}};
    for (auto& n : names)
        if (eqNoCase(s, n.name)) {
            a.id = n.id;
            return true;
        }
    i64 id;
    if (!parseInt(s, id) || id > 0xFFFF) return false;
    a.id = static_cast<int>(id);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    QueryPerformanceFrequency(&g_freq);
    QueryPerformanceCounter(&g_t0);
    initCrc();
    if (argc >= 2 && std::wstring(argv[1]) == L"--show-box") return showBox(argc, argv);
    if (argc >= 2 && std::wstring(argv[1]) == L"--env-json") return envJson(argc, argv);
    if (argc >= 2 && std::wstring(argv[1]) == L"--sleep") return sleepMode(argc, argv);
    if (argc >= 2 && std::wstring(argv[1]) == L"--spawn") return spawnMode(argc, argv);

    Options o;
    int i = 1;
    auto need = [&](const wchar_t* what) -> const wchar_t* {
        if (i + 1 >= argc) {
            fwprintf(stderr, L"testdriver: %ls needs a value\n", what);
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; i++) {
        std::wstring a = argv[i];
        const wchar_t* v = nullptr;
        if (a == L"--") {
            i++;
            break;
        } else if (a == L"--out") {
            if (!(v = need(L"--out"))) return 2;
            o.out = v;
        } else if (a == L"--timeout-ms") {
            if (!(v = need(L"--timeout-ms"))) return 2;
            if (!parseInt(v, o.timeoutMs)) {
                fwprintf(stderr, L"testdriver: bad --timeout-ms %ls\n", v);
                return 2;
            }
        } else if (a == L"--cwd") {
            if (!(v = need(L"--cwd"))) return 2;
            o.cwd = v;
        } else if (a == L"--set") {
            if (!(v = need(L"--set"))) return 2;
            std::wstring s = v;
            size_t eq = s.find(L'=', 1);
            if (eq == std::wstring::npos) {
                fwprintf(stderr, L"testdriver: --set wants NAME=VALUE, got %ls\n", v);
                return 2;
            }
            o.env.push_back({true, s.substr(0, eq), s.substr(eq + 1)});
        } else if (a == L"--unset") {
            if (!(v = need(L"--unset"))) return 2;
            o.env.push_back({false, v, L""});
        } else if (a == L"--answer") {
            if (!(v = need(L"--answer"))) return 2;
            Answer ans;
            if (!parseAnswer(v, ans)) {
                fwprintf(stderr, L"testdriver: bad --answer %ls\n", v);
                return 2;
            }
            o.answers.push_back(ans);
        } else if (a == L"--shots") {
            if (!(v = need(L"--shots"))) return 2;
            o.shots = v;
        } else if (a == L"--wait") {
            if (!(v = need(L"--wait"))) return 2;
            std::wstring w = v;
            if (w == L"all") o.waitAll = true;
            else if (w == L"main") o.waitAll = false;
            else {
                fwprintf(stderr, L"testdriver: --wait is all or main, got %ls\n", v);
                return 2;
            }
        } else if (a == L"--stdout-pipe") {
            o.stdoutPipe = true;
        } else if (a == L"--help" || a == L"-h") {
            usage();
            return 2;
        } else {
            fwprintf(stderr, L"testdriver: unknown option %ls\n", a.c_str());
            usage();
            return 2;
        }
    }
    if (o.out.empty() || i >= argc) {
        usage();
        return 2;
    }
    for (; i < argc; i++) o.argv.push_back(argv[i]);
    Driver d(o);
    return d.run();
}
