// png_check FILE...: every screenshot shows something (its pixels vary) and no two are alike.
// Prints each image's spread and each pair's difference; exits 1 when a check fails.
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The pixel count is not stored: both measures rely on rgb holding exactly w * h * 3 bytes, three
// in a row for each pixel.
struct Image {
    std::string file;
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// Standard deviation of the luminance, 0..255.
double spread(const Image& im) {
    double sum = 0, sq = 0;
    std::size_t n = static_cast<std::size_t>(im.w) * im.h;
    for (std::size_t i = 0; i < n; ++i) {
        double l = 0.299 * im.rgb[3 * i] + 0.587 * im.rgb[3 * i + 1] + 0.114 * im.rgb[3 * i + 2];
        sum += l;
        sq += l * l;
    }
    double mean = sum / n;
    // On a flat image rounding can leave the variance just below zero. Its root would be NaN,
    // which no comparison calls too small, so a blank picture would pass. Half black and half
    // white gives 32512.5 - 16256.25, whose root is 127.5.
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
}

// Mean absolute difference per channel, 0..255.
double difference(const Image& a, const Image& b) {
    // Differing sizes count as wholly different, and leaving here keeps the loop from indexing b
    // by the length of a.
    if (a.w != b.w || a.h != b.h) return 255;
    double d = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        d += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
    return d / static_cast<double>(a.rgb.size());
}

} // namespace

int main(int argc, char** argv) {
    const double minSpread = 6, minDifference = 4;
    std::vector<Image> images;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        Image im;
        im.file = argv[i];
        int n = 0;
        // The last argument forces three channels whatever the file holds; n only receives the
        // file's own count.
        unsigned char* data = stbi_load(argv[i], &im.w, &im.h, &n, 3);
        if (!data) {
            std::printf("FAIL %s: not a readable PNG\n", argv[i]);
            ok = false;
            continue;
        }
        im.rgb.assign(data, data + static_cast<std::size_t>(im.w) * im.h * 3);
        stbi_image_free(data);
        double s = spread(im);
        std::printf("%s: %d x %d, luminance spread %.1f%s\n", argv[i], im.w, im.h, s,
                    s < minSpread ? "  FAIL: blank" : "");
        if (s < minSpread) ok = false;
        // A blank image is kept too, so it still takes part in the pairs below.
        images.push_back(std::move(im));
    }
    for (std::size_t i = 0; i < images.size(); ++i)
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            double d = difference(images[i], images[j]);
            std::printf("%s vs %s: mean difference %.1f%s\n", images[i].file.c_str(), images[j].file.c_str(),
                        d, d < minDifference ? "  FAIL: alike" : "");
            if (d < minDifference) ok = false;
        }
    // At least two readable images are needed, so a single good one still exits 1.
    if (images.size() < 2) ok = false;
    return ok ? 0 : 1;
}
