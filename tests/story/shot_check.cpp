// story_shot_check X0 Y0 X1 Y1 FILE...: each screenshot of a story page shows a scene (its pixels
// vary), and the narration panel where the layout puts it (X0..X1, Y0..Y1 in pixels, inside the
// screen): darker than the scene around it, with a typed line of light text inside its margins.
// Prints what it measured; exits 1 when a check fails.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    double lum(int x, int y) const {
        const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

double spread(const Image& im) {
    double sum = 0, sq = 0;
    for (int y = 0; y < im.h; ++y)
        for (int x = 0; x < im.w; ++x) {
            double l = im.lum(x, y);
            sum += l;
            sq += l * l;
        }
    double n = static_cast<double>(im.w) * im.h, mean = sum / n;
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

// Mean luminance of the pixels of a rectangle that are not text (below `cut`).
double background(const Image& im, int x0, int y0, int x1, int y1, double cut) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (double l = im.lum(x, y); l < cut) sum += l, ++n;
    return n ? sum / n : 0;
}

int bright(const Image& im, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += im.lum(x, y) > 200;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: story_shot_check X0 Y0 X1 Y1 FILE...\n");
        return 2;
    }
    int x0 = std::atoi(argv[1]), y0 = std::atoi(argv[2]), x1 = std::atoi(argv[3]), y1 = std::atoi(argv[4]);
    bool ok = true;
    for (int i = 5; i < argc; ++i) {
        Image im;
        int n = 0;
        unsigned char* data = stbi_load(argv[i], &im.w, &im.h, &n, 3);
        if (!data) {
            std::printf("FAIL %s: not a readable PNG\n", argv[i]);
            ok = false;
            continue;
        }
        im.rgb.assign(data, data + static_cast<std::size_t>(im.w) * im.h * 3);
        stbi_image_free(data);
        bool inside = x0 >= 0 && y0 >= 0 && x1 <= im.w && y1 <= im.h && x0 < x1 && y0 < y1;
        if (!inside) {
            std::printf("FAIL %s (%d x %d): the panel %d,%d..%d,%d is not inside the screen\n", argv[i], im.w,
                        im.h, x0, y0, x1, y1);
            ok = false;
            continue;
        }
        double s = spread(im);
        // The panel against a strip of the scene just above it, and the text in its middle.
        double panel = background(im, x0 + 24, y0 + 8, x1 - 24, y1 - 8, 150);
        double above = background(im, x0, std::max(0, y0 - 60), x1, y0 - 10, 256);
        int text = bright(im, x0 + 20, y0 + 10, x1 - 20, y1 - 10);
        int margin =
            bright(im, x0 + 2, y0 + 4, x0 + 14, y1 - 4) + bright(im, x1 - 14, y0 + 4, x1 - 2, y1 - 4);
        bool good = s >= 6 && panel < 0.7 * above && panel < 90 && text > 400 && margin < 10;
        std::printf(
            "%s: %d x %d, spread %.1f, panel %.1f against %.1f above, %d text pixels, %d in the margins%s\n",
            argv[i], im.w, im.h, s, panel, above, text, margin, good ? "" : "  FAIL");
        ok = ok && good;
    }
    return ok ? 0 : 1;
}
