// The message boxes the job's processes show: each is found, read, held,
// answered by script and seen closed, one tick at a time. Any visible
// #32770 window of a job process counts as a box.
#pragma once
#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "job.h"
#include "options.h"
#include "png.h"

struct Box {
    HWND hwnd = nullptr;
    int index = 0;
    size_t seq = 0;
    DWORD pid = 0;
    std::wstring caption, text;
    std::vector<std::pair<int, std::wstring>> buttons;  // control id and text, in z-order
    int defaultId = -1;
    HWND iconHwnd = nullptr;
    i64 shownT = 0, answeredT = -1, closedT = -1, lastPressT = -1;
    SIZE_T peakWorkingSet = 0;  // of its process, when the box was found
    // Settling: its pixels are read until they are stable; Holding: read,
    // waiting for its hold to pass; Answered: pressed, pressed again each
    // second while it stays up.
    enum { Settling, Holding, Answered, Closed } state = Settling;
    Image last;
    RECT lastRect = {};
    RECT lastIconRect = {};
    int stable = 0;
    int raises = 0;
    bool occluded = false;
    std::string icon = "none";
    std::map<std::string, long long> scores;
    bool scripted = false;
    int hold = 0;
    int wanted = -1;
    int answer = -1;
    std::string answerError;
    std::wstring shot;
};

class Boxes {
public:
    // answers are taken in the order boxes appear; a picture of each box is
    // saved in shots (none when empty) before it is answered.
    Boxes(const std::vector<Answer>& answers, const std::wstring& shots) : answers_(answers), shots_(shots) {}
    // Finds the boxes the job's processes newly show and moves every box on.
    void tick(Job& job);
    // Marks the boxes gone since the last tick as closed.
    void closeGone();
    const std::vector<Box>& all() const { return boxes_; }

private:
    void scan(Job& job);
    void service(Box& b, bool& captureBusy);
    void settle(Box& b);
    void answer(Box& b);
    void press(Box& b);

    const std::vector<Answer>& answers_;
    const std::wstring& shots_;
    size_t nextAnswer_ = 0;
    std::vector<Box> boxes_;
    std::set<HWND> seen_, foreign_;
};
