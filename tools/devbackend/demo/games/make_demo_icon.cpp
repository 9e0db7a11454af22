// Draws the icon of a demo game and writes it as an ICO file: one 48 × 48 image of 32 bits, a
// rounded square in the first colour crossed by a band in the second, so that each demo game
// shows an icon of its own. Run at build time; the demo's executables carry these icons.
//
// Usage: make_demo_icon <out.ico> <rrggbb> <rrggbb>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 48;
constexpr int kCornerRadius = 10;
constexpr int kBandHalfWidth = 6;

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

bool parseColour(const std::string &text, Colour *colour) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    colour->red = static_cast<std::uint8_t>(value >> 16);
    colour->green = static_cast<std::uint8_t>(value >> 8);
    colour->blue = static_cast<std::uint8_t>(value);
    return true;
}

void put16(std::vector<std::uint8_t> &out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Outside the rounded square the icon is transparent.
bool insideShape(int x, int y) {
    const int last = kSide - 1;
    const int cx = x < kCornerRadius ? kCornerRadius : (x > last - kCornerRadius ? last - kCornerRadius : x);
    const int cy = y < kCornerRadius ? kCornerRadius : (y > last - kCornerRadius ? last - kCornerRadius : y);
    const int dx = x - cx;
    const int dy = y - cy;
    return dx * dx + dy * dy <= kCornerRadius * kCornerRadius;
}

std::vector<std::uint8_t> icoFile(const Colour &base, const Colour &band) {
    const std::uint32_t maskStride = (kSide + 31) / 32 * 4;
    const std::uint32_t imageBytes = 40 + kSide * kSide * 4 + maskStride * kSide;
    std::vector<std::uint8_t> out;
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    out.push_back(kSide);
    out.push_back(kSide);
    out.push_back(0);
    out.push_back(0);
    put16(out, 1);
    put16(out, 32);
    put32(out, imageBytes);
    put32(out, 22);
    // BITMAPINFOHEADER: the height counts the colour rows and the mask rows.
    put32(out, 40);
    put32(out, kSide);
    put32(out, 2 * kSide);
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i) {
        put32(out, 0);
    }
    // Rows bottom-up, BGRA.
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; ++x) {
            const bool inside = insideShape(x, y);
            const Colour &colour = std::abs(x - y) <= kBandHalfWidth ? band : base;
            out.push_back(colour.blue);
            out.push_back(colour.green);
            out.push_back(colour.red);
            out.push_back(inside ? 0xFF : 0x00);
        }
    }
    for (int y = kSide - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < kSide; ++x) {
            if (!insideShape(x, y)) {
                row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    Colour base;
    Colour band;
    if (argc != 4 || !parseColour(argv[2], &base) || !parseColour(argv[3], &band)) {
        std::fprintf(stderr, "usage: make_demo_icon <out.ico> <rrggbb> <rrggbb>\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = icoFile(base, band);
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        std::fprintf(stderr, "make_demo_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
