// What a box shows on the screen, and which stock icon it holds. The box
// lives in another process, so its own DCs and icons are out of reach; what
// reached the screen is what a person would see anyway.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "png.h"

// The pixels of screen rectangle r; false when the screen cannot be read.
bool captureScreen(const RECT& r, Image& img);

// The w x h part of src whose top-left corner is (x0, y0); black outside src.
Image crop(const Image& src, int x0, int y0, int w, int h);

// True when every pixel has the same colour (nothing painted yet).
bool uniform(const Image& img);

struct IconGuess {
    std::string name = "none";                // error, warning, question, information, none or unknown
    std::map<std::string, long long> scores;  // the difference from each stock icon and from none
};

// Which stock icon box (its pixels, read at boxRect) shows in iconRect: each
// of the four is drawn on the box's own background and compared (sum of
// absolute differences) with what is there, as is the bare background. An
// icon far from all four is "unknown".
IconGuess guessIcon(const Image& box, const RECT& boxRect, const RECT& iconRect);
