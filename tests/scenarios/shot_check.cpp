// shot_check FILE X0 Y0 X1 Y1: the rectangle of the screenshot shows a drawn scene, not a black or
// empty screen: its mean luminance is at least 40, fewer than 5 % of its pixels are near black and
// its pixels vary. Prints what it measured; exits 1 when the check fails.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: shot_check FILE X0 Y0 X1 Y1\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load(argv[1], &w, &h, &n, 3);
    if (!rgb) {
        std::printf("FAIL %s: not a readable PNG\n", argv[1]);
        return 1;
    }
    int x0 = std::clamp(std::atoi(argv[2]), 0, w), y0 = std::clamp(std::atoi(argv[3]), 0, h);
    int x1 = std::clamp(std::atoi(argv[4]), 0, w), y1 = std::clamp(std::atoi(argv[5]), 0, h);
    double sum = 0, sq = 0;
    long dark = 0, count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = rgb + 3 * (static_cast<long>(y) * w + x);
            double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += l;
            sq += l * l;
            dark += l < 16;
            ++count;
        }
    stbi_image_free(rgb);
    if (count == 0) {
        std::printf("FAIL %s: the rectangle is empty\n", argv[1]);
        return 1;
    }
    double mean = sum / count, spread = std::sqrt(std::max(0.0, sq / count - mean * mean));
    double darkShare = static_cast<double>(dark) / count;
    bool ok = mean >= 40 && darkShare < 0.05 && spread >= 1;
    std::printf("%s [%d,%d]-[%d,%d]: mean luminance %.1f, near black %.1f %%, spread %.1f%s\n", argv[1], x0,
                y0, x1, y1, mean, 100 * darkShare, spread, ok ? "" : "  FAIL: no scene drawn");
    return ok ? 0 : 1;
}
