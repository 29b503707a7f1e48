// Pictures of the boxes, and the PNG files they are saved as.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

struct Image {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0x00RRGGBB, top row first
    bool operator==(const Image& o) const { return w == o.w && h == o.h && px == o.px; }
};

// The PNG file of img: 8-bit RGB, filter 0 on every row, a zlib stream of
// stored deflate blocks. Empty for an image without pixels.
std::string encodePng(const Image& img);
