/*
 * Reads screen pixels into Images and guesses which stock icon a message box shows. drawn is the
 * shared path: it selects a 32-bit top-down DIB into a memory DC, lets a callback paint it and
 * copies the pixels out with the top byte cleared. captureScreen paints it by copying from the
 * screen, while renderIcon fills it with a background and a system icon. guessIcon crops the icon
 * area and compares it with each rendered candidate by sum of absolute differences.
 */
#include "screen.h"

#include <stdint.h>

namespace {

HBITMAP makeDib(HDC dc, int w, int h, uint32_t** bits) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height makes row 0 the top, matching Image's top-row-first order, so the bits
    // copy straight across.
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    *bits = static_cast<uint32_t*>(p);
    return bmp;
}

// Draws into a w x h memory bitmap with draw(memoryDc) and returns its
// pixels; no pixels when the bitmap cannot be had or draw fails.
template <typename Draw>
Image drawn(int w, int h, Draw draw) {
    Image img;
    HDC scr = GetDC(nullptr);
    if (!scr) return img;
    HDC mem = CreateCompatibleDC(scr);
    uint32_t* bits = nullptr;
    HBITMAP bmp = makeDib(scr, w, h, &bits);
    if (mem && bmp && bits) {
        HGDIOBJ old = SelectObject(mem, bmp);
        // draw gets the memory DC and the screen DC; only the capture uses the second.
        bool ok = draw(mem, scr);
        // Pending GDI drawing must reach the bits before they are read.
        GdiFlush();
        if (ok) {
            img.w = w;
            img.h = h;
            img.px.assign(bits, bits + static_cast<size_t>(w) * h);
            // The top byte of a 32-bit DIB pixel is not a colour; clearing it makes pixels
            // 0x00RRGGBB so images compare equal.
            for (auto& p : img.px) p &= 0xFFFFFF;
        }
        // The old bitmap goes back in before the DIB is deleted below.
        SelectObject(mem, old);
    }
    if (bmp) DeleteObject(bmp);
    if (mem) DeleteDC(mem);
    ReleaseDC(nullptr, scr);
    return img;
}

// icon == nullptr renders just the background (the "no icon" reference).
Image renderIcon(HICON icon, int w, int h, uint32_t bg) {
    return drawn(w, h, [&](HDC mem, HDC) {
        // bg is 0x00RRGGBB while RGB() takes red, green and blue separately, so the value is split
        // into its channels.
        HBRUSH br = CreateSolidBrush(RGB((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));
        RECT rc = {0, 0, w, h};
        FillRect(mem, &rc, br);
        DeleteObject(br);
        // The icon is stretched to w x h, the size of the icon area being matched.
        if (icon) DrawIconEx(mem, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
        return true;
    });
}

long long sad(const Image& a, const Image& b) {
    // -1 for images of different sizes; guessIcon never lets a negative score win.
    if (a.w != b.w || a.h != b.h) return -1;
    long long s = 0;
    for (size_t i = 0; i < a.px.size(); i++) {
        uint32_t p = a.px[i], q = b.px[i];
        // Three channels, the top byte left out: at most 765 per pixel.
        for (int sh = 0; sh < 24; sh += 8) {
            int d = static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((q >> sh) & 0xFF);
            s += d < 0 ? -d : d;
        }
    }
    return s;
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

}  // namespace

bool captureScreen(const RECT& r, Image& img) {
    int w = r.right - r.left, h = r.bottom - r.top;
    // The 8192 limit caps the DIB at 8192 * 8192 * 4 bytes.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return false;
    Image got = drawn(w, h, [&](HDC mem, HDC scr) {
        // CAPTUREBLT also copies layered windows.
        return BitBlt(mem, 0, 0, w, h, scr, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
    });
    if (got.px.empty()) return false;
    img = got;
    return true;
}

Image crop(const Image& src, int x0, int y0, int w, int h) {
    Image out;
    out.w = w;
    out.h = h;
    // Pixels outside src keep the 0 given here, so they stay black.
    out.px.assign(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int sx = x0 + x, sy = y0 + y;
            if (sx >= 0 && sy >= 0 && sx < src.w && sy < src.h)
                out.px[static_cast<size_t>(y) * w + x] = src.px[static_cast<size_t>(sy) * src.w + sx];
        }
    return out;
}

bool uniform(const Image& img) {
    for (uint32_t p : img.px)
        if (p != img.px[0]) return false;
    return true;
}

IconGuess guessIcon(const Image& box, const RECT& boxRect, const RECT& iconRect) {
    int w = iconRect.right - iconRect.left, h = iconRect.bottom - iconRect.top;
    int ix = iconRect.left - boxRect.left, iy = iconRect.top - boxRect.top;
    Image ic = crop(box, ix, iy, w, h);
    // Background just left of the icon: the box's own face colour.
    uint32_t bg = ic.px.empty() ? 0 : ic.px[0];
    if (ix >= 2 && iy >= 0 && iy < box.h) bg = box.px[static_cast<size_t>(iy) * box.w + ix - 2];
    IconGuess g;
    long long blank = sad(ic, renderIcon(nullptr, w, h, bg));
    g.scores["none"] = blank;
    long long best = blank;
    for (const IconKind& k : kIcons) {
        long long s = sad(ic, renderIcon(LoadIconW(nullptr, k.res), w, h, bg));
        g.scores[k.name] = s;
        // A smaller score wins; an equal score keeps the earlier kind.
        if (s >= 0 && (best < 0 || s < best)) {
            best = s;
            g.name = k.name;
        }
    }
    // A stock icon matches to within rounding; anything far from all four
    // (a user icon, a broken capture) is not guessed at.
    if (g.name != "none" && best * 4 > blank) g.name = "unknown";
    return g;
}
