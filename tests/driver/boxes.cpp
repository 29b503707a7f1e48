#include "boxes.h"

#include <wchar.h>

#include "file.h"
#include "screen.h"
#include "window.h"

namespace {

const i64 kSettleMinMs = 30;    // a box is not trusted as painted before this
const i64 kSettleMaxMs = 1500;  // give up waiting for stable pixels after this
const i64 kRepressMs = 1000;    // re-post the answer if the box is still up

// What the box shows: its caption, its text (the static with id 0xFFFF),
// its visible buttons and the icon static that holds an icon.
void read(Box& b) {
    b.caption = winText(b.hwnd);
    bool haveText = false;
    for (HWND c : childrenInOrder(b.hwnd)) {
        LONG style = GetWindowLongW(c, GWL_STYLE);
        int id = GetDlgCtrlID(c);
        if (isClass(c, L"Button")) {
            if (style & WS_VISIBLE) {
                b.buttons.push_back({id, winText(c)});
                // The style, not DM_GETDEFID: Wine answers IDOK to that even
                // in a Yes/No box.
                if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && b.defaultId < 0) b.defaultId = id;
            }
        } else if (isClass(c, L"Static")) {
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
}

}  // namespace

void Boxes::tick(Job& job) {
    scan(job);
    // One box at a time is brought up and read from the screen, so two
    // boxes cannot keep raising themselves over each other.
    bool captureBusy = false;
    for (Box& b : boxes_) service(b, captureBusy);
}

void Boxes::scan(Job& job) {
    for (HWND h : topWindows()) {
        if (seen_.count(h) || foreign_.count(h)) continue;
        if (!IsWindowVisible(h) || !isClass(h, L"#32770")) continue;
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (!job.holds(pid)) {
            foreign_.insert(h);
            continue;
        }
        seen_.insert(h);
        Box b;
        b.hwnd = h;
        b.index = static_cast<int>(boxes_.size());
        b.seq = nextSeq();
        b.pid = pid;
        b.shownT = nowMs();
        b.peakWorkingSet = peakWorkingSet(pid);
        read(b);
        if (nextAnswer_ < answers_.size()) {
            const Answer& a = answers_[nextAnswer_++];
            b.scripted = true;
            b.hold = a.hold;
            b.wanted = a.id;
        }
        boxes_.push_back(b);
    }
}

void Boxes::settle(Box& b) {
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
        IconGuess g = guessIcon(b.last, b.lastRect, b.lastIconRect);
        b.icon = g.name;
        b.scores = g.scores;
    } else if (b.iconHwnd) {
        b.icon = "unknown";  // the screen could not be read
    }
    if (!shots_.empty() && !b.last.px.empty()) {
        wchar_t name[64];
        swprintf(name, 64, L"%02d-%lu.png", b.index, static_cast<unsigned long>(b.pid));
        std::wstring path = shots_;
        if (path.back() != L'\\' && path.back() != L'/') path += L'\\';
        path += name;
        if (writeFile(path, encodePng(b.last))) b.shot = path;
    }
    b.state = Box::Holding;
}

// The button to press: the scripted one if the box has it, else the first
// (a box unscripted, or scripted for a button it does not show, ends the
// way an unscripted box ends, and says so); none when it has no button.
void Boxes::answer(Box& b) {
    int first = b.buttons.empty() ? -1 : b.buttons[0].first;
    b.answer = first;
    if (b.scripted) {
        bool present = false;
        for (auto& bt : b.buttons) present |= bt.first == b.wanted;
        if (present)
            b.answer = b.wanted;
        else
            b.answerError = "no button with id " + std::to_string(b.wanted);
    }
    b.answeredT = nowMs();
    b.state = Box::Answered;
    if (b.answer < 0) b.answerError = "box has no buttons; sent WM_CLOSE";
    press(b);
}

// Posts the button's click to the box, or WM_CLOSE to a box with no button.
void Boxes::press(Box& b) {
    if (b.answer < 0) {
        PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
    } else {
        HWND btn = nullptr;
        for (HWND c : childrenInOrder(b.hwnd))
            if (GetDlgCtrlID(c) == b.answer && isClass(c, L"Button")) btn = c;
        PostMessageW(b.hwnd, WM_COMMAND, MAKEWPARAM(b.answer, BN_CLICKED), reinterpret_cast<LPARAM>(btn));
    }
    b.lastPressT = nowMs();
}

void Boxes::service(Box& b, bool& captureBusy) {
    if (b.state == Box::Closed) return;
    if (!IsWindow(b.hwnd) || !IsWindowVisible(b.hwnd)) {
        b.state = Box::Closed;
        b.closedT = nowMs();
        if (!IsWindow(b.hwnd)) seen_.erase(b.hwnd);  // the handle may be reused later
        return;
    }
    if (b.state == Box::Settling && !captureBusy) {
        settle(b);
        captureBusy = b.state == Box::Settling;
    }
    if (b.state == Box::Holding && nowMs() >= b.shownT + b.hold) {
        answer(b);
    } else if (b.state == Box::Answered && nowMs() - b.lastPressT >= kRepressMs) {
        press(b);
    }
}

void Boxes::closeGone() {
    for (Box& b : boxes_) {
        if (b.state != Box::Closed && (!IsWindow(b.hwnd) || !IsWindowVisible(b.hwnd))) {
            b.state = Box::Closed;
            b.closedT = nowMs();
        }
    }
}
