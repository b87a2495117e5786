// panel_check FILE RRGGBB[:MIN]... : the screenshot is not blank, and for each colour the largest
// patch of it (a panel or a button drawn in that colour) covers at least MIN of the picture (a
// fraction, 0.002 unless given) and lies wholly inside it, clear of every edge. Exits 1 on a failure.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The corners are inclusive pixel positions. A patch that was never found keeps area 0 and x1, y1
// at -1, so main prints it as "x 0..-1" and fails it on size and on clearance alike.
struct Patch {
    long area = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
};

// The largest 4-connected patch of pixels within `tol` of the colour.
Patch largest(const unsigned char* rgb, int w, int h, int r, int g, int b, int tol) {
    // A pixel is marked when it is pushed, not when it is popped. Two neighbours can therefore not
    // push it twice, and the area counts it once.
    std::vector<unsigned char> seen(static_cast<std::size_t>(w) * h, 0);
    auto match = [&](int i) {
        const unsigned char* p = rgb + 3 * static_cast<std::size_t>(i);
        return std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
    };
    Patch best;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (seen[start] || !match(start)) continue;
        // The bounds start inside out, the minima at the picture's size and the maxima at -1, so
        // the first pixel popped sets all four.
        Patch p{0, w, h, -1, -1};
        stack.push_back(start);
        seen[start] = 1;
        // An explicit stack takes the place of recursion, because a panel can cover hundreds of
        // thousands of pixels and a call for each would exhaust the call stack.
        while (!stack.empty()) {
            int i = stack.back();
            stack.pop_back();
            int x = i % w, y = i / w;
            ++p.area;
            p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x), p.y0 = std::min(p.y0, y),
            p.y1 = std::max(p.y1, y);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (auto& n : next) {
                // Without the test on x, the right neighbour of the last pixel in a row would
                // become index y * w + w, the first pixel of the next row, and join patches across
                // the edges.
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h) continue;
                int j = n[1] * w + n[0];
                if (!seen[j] && match(j)) {
                    seen[j] = 1;
                    stack.push_back(j);
                }
            }
        }
        if (p.area > best.area) best = p;
    }
    return best;
}

// The standard deviation of the luminance: 0 for a single flat colour, 127.5 for a picture half
// black and half white. The max with 0 keeps a tiny negative rounding error out of the square
// root.
double spread(const unsigned char* rgb, int w, int h) {
    double sum = 0, sq = 0;
    std::size_t n = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < n; ++i) {
        double l = 0.299 * rgb[3 * i] + 0.587 * rgb[3 * i + 1] + 0.114 * rgb[3 * i + 2];
        sum += l;
        sq += l * l;
    }
    double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: panel_check FILE RRGGBB[:MIN]...\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, which the 3 * i indexing
    // relies on; n receives the file's own channel count.
    unsigned char* rgb = stbi_load(argv[1], &w, &h, &n, 3);
    if (!rgb) {
        std::printf("FAIL %s: not a readable PNG\n", argv[1]);
        return 1;
    }
    bool ok = true;
    double s = spread(rgb, w, h);
    std::printf("%s: %d x %d, luminance spread %.1f%s\n", argv[1], w, h, s, s < 6 ? "  FAIL: blank" : "");
    ok = ok && s >= 6;
    for (int a = 2; a < argc; ++a) {
        std::string spec = argv[a];
        // "3a7bd5:0.01" gives 0x3a7bd5 here, which is split below into red 58, green 123 and blue
        // 213.
        unsigned colour = static_cast<unsigned>(std::strtoul(spec.substr(0, 6).c_str(), nullptr, 16));
        // The minimum starts after the colon, at index 7, so a bare "3a7bd5:" still gets the
        // default. In a 1280 by 720 picture 0.002 means at least 1844 pixels.
        double min = spec.size() > 7 ? std::atof(spec.c_str() + 7) : 0.002;
        Patch p = largest(rgb, w, h, static_cast<int>(colour >> 16), static_cast<int>((colour >> 8) & 0xff),
                          static_cast<int>(colour & 0xff), 6);
        double frac = static_cast<double>(p.area) / (static_cast<double>(w) * h);
        bool big = frac >= min;
        // In a picture 800 wide the patch must lie within x 1 to 798; one pixel on the border
        // suggests a panel that is cut off.
        bool clear = p.area > 0 && p.x0 > 0 && p.y0 > 0 && p.x1 < w - 1 && p.y1 < h - 1;
        std::printf("  #%06x: patch %ld px (%.3f of the picture) at x %d..%d, y %d..%d%s%s\n", colour, p.area,
                    frac, p.x0, p.x1, p.y0, p.y1, big ? "" : "  FAIL: too small or missing",
                    clear ? "" : "  FAIL: touches the edge");
        // A failure is only remembered, so one run reports on every colour before it exits.
        ok = ok && big && clear;
    }
    stbi_image_free(rgb);
    return ok ? 0 : 1;
}
