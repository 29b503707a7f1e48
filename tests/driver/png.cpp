/*
 * Builds a PNG file from an Image without any compressor. Each row becomes filter byte 0 followed
 * by R, G and B bytes, and the rows are wrapped in a zlib stream of stored blocks. The file is the
 * PNG signature plus IHDR, IDAT and IEND chunks, each ending in a CRC-32 over its type and data.
 */
#include "png.h"

#include <algorithm>

namespace {

// Holds the CRC-32 remainder of each byte value, built once with the reflected polynomial that
// PNG's CRC uses.
struct CrcTable {
    uint32_t v[256];
    CrcTable() : v() {
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            v[n] = c;
        }
    }
};

// Standard CRC-32: start at all ones, do one table lookup per byte, then invert the result.
uint32_t crc32(const std::string& d) {
    static const CrcTable table;
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char ch : d) c = table.v[(c ^ ch) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void be32(std::string& o, uint32_t v) {
    o += static_cast<char>(v >> 24);
    o += static_cast<char>(v >> 16);
    o += static_cast<char>(v >> 8);
    o += static_cast<char>(v);
}

// A PNG chunk is its length, a 4-byte type, the data and a CRC; body is exactly what the CRC
// covers, type and data but not the length.
void chunk(std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    be32(out, crc32(body));
}

// Stored (uncompressed) deflate blocks of at most 65535 bytes, with the
// zlib header and Adler-32 trailer.
std::string zlibStored(const std::string& raw) {
    std::string z;
    z += '\x78';
    z += '\x01';
    size_t pos = 0;
    do {
        // A stored block's length is 16 bits, so 70000 raw bytes become a block of 65535 then a
        // final one of 4465; the do-while gives empty input one empty final block.
        size_t n = std::min<size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        // Bit 0 marks the final block; block type bits 00 mean stored.
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        // LEN little-endian, then NLEN, its ones' complement, as deflate requires.
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes closes the zlib stream, big-endian.
    uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);
    return z;
}

}  // namespace

std::string encodePng(const Image& img) {
    if (img.w <= 0 || img.h <= 0) return std::string();
    std::string raw;
    // One filter byte plus 3 bytes per pixel per row: a 10 x 2 image gives 2 * (1 + 30) = 62
    // bytes.
    raw.reserve(static_cast<size_t>(img.h) * (1 + 3 * img.w));
    for (int y = 0; y < img.h; y++) {
        raw += '\0';
        for (int x = 0; x < img.w; x++) {
            // The top byte of the pixel is dropped; only R, G, B go out.
            uint32_t p = img.px[static_cast<size_t>(y) * img.w + x];
            raw += static_cast<char>((p >> 16) & 0xFF);
            raw += static_cast<char>((p >> 8) & 0xFF);
            raw += static_cast<char>(p & 0xFF);
        }
    }
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    be32(ihdr, static_cast<uint32_t>(img.w));
    be32(ihdr, static_cast<uint32_t>(img.h));
    ihdr += '\x08';  // bit depth
    ihdr += '\x02';  // colour type RGB
    // Compression, filter and interlace methods all 0.
    ihdr += std::string(3, '\0');
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", std::string());
    return png;
}
