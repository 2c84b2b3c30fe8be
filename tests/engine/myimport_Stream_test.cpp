#include "engine/myimport_Stream.h"

#include "engine/myadjustments.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A picture of random colours in which some cells are transparent (with colours of their own,
// which must not show): a few whole rows, a few whole columns, and scattered cells.
TmyImage Speckled(int width, int height, unsigned seed)
{
    std::mt19937 rng(seed);
    TmyImage img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool clear = y % 7 == 3 || x % 11 == 5 || rng() % 5 == 0;
            img.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                                   clear ? 0 : std::uint8_t(1 + rng() % 255));
        }
    return img;
}

TmyImage Streamed(const TmyImage& picture, int width, int height, bool byPasses)
{
    glimt::StreamResampler resampler(picture.Width(), picture.Height(), width, height);
    if (!byPasses) {
        for (int y = 0; y < picture.Height(); ++y)
            resampler.AddPixels(y, 0, 1, picture.Row(y), picture.Width());
        return resampler.Result();
    }
    // The seven passes of an interlaced picture: rows out of order, every dx-th pixel.
    static const int startX[7] = {0, 4, 0, 2, 0, 1, 0}, stepX[7] = {8, 8, 4, 4, 2, 2, 1};
    static const int startY[7] = {0, 0, 4, 0, 2, 0, 1}, stepY[7] = {8, 8, 8, 4, 4, 2, 2};
    std::vector<TmyPixel> row;
    for (int pass = 0; pass < 7; ++pass)
        for (int y = startY[pass]; y < picture.Height(); y += stepY[pass]) {
            row.clear();
            for (int x = startX[pass]; x < picture.Width(); x += stepX[pass])
                row.push_back(picture.Pixel(x, y));
            if (!row.empty())
                resampler.AddPixels(y, startX[pass], stepX[pass], row.data(), int(row.size()));
        }
    return resampler.Result();
}

} // namespace

// The pixels of a picture summed as they come give what the whole-picture resample gives, byte
// for byte: shrinking by whole and odd ratios, enlarging, both at once, down to one pixel, with
// opaque, partly transparent and fully transparent windows.
TEST(StreamResampler, GivesTheWholePictureResampleExactly)
{
    struct Row {
        int sw, sh, dw, dh;
    } rows[] = {{40, 24, 16, 16}, {37, 53, 5, 7}, {64, 64, 48, 48}, {9, 7, 9, 7}, {3, 2, 7, 5},
                {100, 10, 12, 30}, {13, 90, 1, 1}, {90, 13, 1, 4}, {255, 3, 48, 2}, {1, 1, 3, 2},
                // Windows of more than 512 cells, which are summed in several runs.
                {1203, 5, 2, 2}};
    for (const Row& r : rows) {
        for (bool opaque : {false, true}) {
            TmyImage picture = Speckled(r.sw, r.sh, unsigned(r.sw * 131 + r.sh));
            if (opaque)
                for (std::size_t i = 0; i < picture.PixelCount(); ++i)
                    picture.Data()[i].A = 255;
            TmyImage whole(r.dh, r.dw);
            TmyAdjustments::ResampleArea(picture, whole);
            for (bool byPasses : {false, true}) {
                SCOPED_TRACE(std::to_string(r.sw) + "x" + std::to_string(r.sh) + " into " + std::to_string(r.dw) + "x"
                             + std::to_string(r.dh) + (opaque ? ", opaque" : ", speckled") + (byPasses ? ", by passes" : ", by rows"));
                EXPECT_TRUE(Streamed(picture, r.dw, r.dh, byPasses).SamePixels(whole));
            }
        }
    }
    TmyImage clear(20, 30);
    TmyImage whole(4, 6);
    TmyAdjustments::ResampleArea(clear, whole);
    EXPECT_TRUE(Streamed(clear, 6, 4, false).SamePixels(whole)) << "a fully transparent picture";
}

// Pixels given outside the picture (a row past its height, a first column at or past its width)
// are ignored: the picture is what the rows inside it make.
TEST(StreamResampler, PixelsOutsideThePictureAreIgnored)
{
    const TmyImage picture = Speckled(9, 7, 3);
    TmyImage whole(3, 4);
    TmyAdjustments::ResampleArea(picture, whole);
    glimt::StreamResampler resampler(9, 7, 4, 3);
    const std::vector<TmyPixel> stray(20, TmyPixel::CreateRGBA(255, 255, 255, 255));
    const struct {
        int y, x0, dx;
    } outside[] = {{0, 9, 1}, {3, 9, 2}, {4, 10, 3}, {6, 100, 1}, {7, 0, 1}, {-1, 0, 1}, {0, -1, 1}, {2, 0, 0}};
    for (const auto& o : outside)
        resampler.AddPixels(o.y, o.x0, o.dx, stray.data(), int(stray.size()));
    for (int y = 0; y < picture.Height(); ++y)
        resampler.AddPixels(y, 0, 1, picture.Row(y), picture.Width());
    EXPECT_TRUE(resampler.Result().SamePixels(whole));
}
