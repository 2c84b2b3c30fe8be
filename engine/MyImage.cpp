/*
 * Implements the pixel grid and the palette image: sizing, filling and comparing, drawing onto a
 * QImage canvas, conversion to and from RGBA8888 QImages, and for TmyImagePal its palette size,
 * zoom, alpha cut and palette building. Every size change goes through CheckSize before any member
 * is touched. The row copies to and from QImage assume TmyPixel has the byte layout of one
 * RGBA8888 pixel.
 */
#include "engine/MyImage.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Runs before any member changes, so a throwing SetSize or SetSizeForOverwrite leaves the image as
// it was. The product is taken in 64 bits so two large sides cannot overflow int: 16384 x 16385
// exceeds MaxPixels (16384 x 16384) and throws length_error.
void CheckSize(int height, int width)
{
    if (height < 1 || width < 1)
        throw std::invalid_argument("image sides must be at least 1");
    if (std::int64_t(height) * std::int64_t(width) > TmyImage::MaxPixels)
        throw std::length_error("image too large");
}

} // namespace

TmyImage::TmyImage(int height, int width)
{
    SetSize(height, width);
}

void TmyImage::SetSize(int height, int width)
{
    CheckSize(height, width);
    m_height = height;
    m_width = width;
    // assign writes TmyPixel{} into every element, so the old pixels are all replaced.
    m_pixels.assign(std::size_t(height) * std::size_t(width), TmyPixel{});
}

void TmyImage::SetSizeForOverwrite(int height, int width)
{
    CheckSize(height, width);
    m_height = height;
    m_width = width;
    // Cleared first so that no old pixel is kept. The resize then creates every element through
    // the allocator's argument-less construct, which writes nothing, so the pixels hold whatever
    // the memory held.
    m_pixels.clear();
    m_pixels.resize(std::size_t(height) * std::size_t(width));
}

void TmyImage::Fill(const TmyPixel& p)
{
    std::fill(m_pixels.begin(), m_pixels.end(), p);
}

bool TmyImage::SamePixels(const TmyImage& other) const
{
    // Sizes are compared as well as the vectors, since a 2 x 8 and a 4 x 4 image hold the same
    // number of pixels.
    return m_width == other.m_width && m_height == other.m_height && m_pixels == other.m_pixels;
}

void TmyImage::DrawTo(QImage& canvas) const
{
    // Clipped to both sizes, so a smaller canvas receives only the overlap rather than writes
    // outside it.
    const int w = std::min(m_width, canvas.width());
    const int h = std::min(m_height, canvas.height());
    for (int y = 0; y < h; ++y) {
        const TmyPixel* src = Row(y);
        for (int x = 0; x < w; ++x) {
            const TmyPixel& p = src[x];
            // Any A = 0 shows black whatever its stored colour; every other alpha draws the colour
            // fully opaque.
            canvas.setPixel(x, y, p.A == 0 ? qRgb(0, 0, 0) : qRgb(p.R, p.G, p.B));
        }
    }
}

void TmyImage::DrawOpaqueAt(int X, int Y, QImage& canvas) const
{
    for (int y = 0; y < m_height; ++y) {
        const int cy = Y + y;
        // Rows and columns are skipped one by one, so an image at a negative offset or hanging
        // over an edge draws only its visible part.
        if (cy < 0 || cy >= canvas.height())
            continue;
        const TmyPixel* src = Row(y);
        for (int x = 0; x < m_width; ++x) {
            const int cx = X + x;
            // The threshold is strict: A = 128 is skipped, A = 129 is drawn.
            if (cx < 0 || cx >= canvas.width() || src[x].A <= 128)
                continue;
            canvas.setPixel(cx, cy, qRgb(src[x].R, src[x].G, src[x].B));
        }
    }
}

QImage TmyImage::ToQImage() const
{
    QImage out(m_width, m_height, QImage::Format_RGBA8888);
    for (int y = 0; y < m_height; ++y)
        std::memcpy(out.scanLine(y), Row(y), std::size_t(m_width) * sizeof(TmyPixel));
    return out;
}

TmyImage TmyImage::FromQImage(const QImage& image)
{
    // A null image maps to 1 x 1, because a TmyImage cannot have a side of 0.
    if (image.isNull())
        return TmyImage(1, 1);
    // Converted only when the format is not already RGBA8888. A source over MaxPixels throws in
    // the constructor on the next line.
    const QImage src = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
    TmyImage out(src.height(), src.width());
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(out.Row(y), src.constScanLine(y), std::size_t(src.width()) * sizeof(TmyPixel));
    return out;
}

TmyImagePal::TmyImagePal(int height, int width, int bitDepth)
    : TmyImage(height, width), BitDepth(std::uint8_t(bitDepth))
{
    const int entries = PaletteSizeFor(bitDepth);
    // Depths 24, 32 and any other depth without an entry count leave Palette empty.
    if (entries > 0)
        Palette.emplace(entries);
    UpdateZoom();
}

int TmyImagePal::PaletteSizeFor(int bitDepth)
{
    switch (bitDepth) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

void TmyImagePal::UpdateZoom()
{
    // A 16 x 16 image gives 512 / 16 = 32, capped to 10; 256 x 256 gives 2; 100 x 40 gives 5.
    Zoom = std::min(512 / std::max(m_width, m_height), 10);
}

void TmyImagePal::CutAlphaToDepth()
{
    if (BitDepth >= 32)
        return;
    for (TmyPixel& p : m_pixels)
        p = glimt::CutAlphaBelow32(p);
}

// Entries take the image's distinct colours (R, G, B; alpha stays 255) in the order the pixels
// are met, row by row from the top and left to right, transparent pixels included, until the
// palette is full. Entries beyond the colours found keep what they held.
void TmyImagePal::BuildPalette()
{
    if (!Palette || Palette->Count() == 0)
        return;
    TmyPalette& pal = *Palette;
    int n = 0;
    const int full = pal.Count();
    // The colours taken so far (at most 256 of them), so that each pixel costs one lookup
    // instead of a pass over the entries; runs of one colour cost nothing.
    glimt::ColourSet taken;
    // Starts at a value no packed colour can take (its top byte is set), so the first pixel is
    // always looked up.
    std::uint32_t last = 0xFFFFFFFFu;
    for (const TmyPixel& p : m_pixels) {
        // Packed as 0xBBGGRR, the form ColourSet takes. Alpha plays no part, so a transparent
        // pixel contributes its RGB too.
        const std::uint32_t rgb = std::uint32_t(p.R) | (std::uint32_t(p.G) << 8) | (std::uint32_t(p.B) << 16);
        if (rgb == last)
            continue;
        last = rgb;
        if (!taken.Insert(rgb))
            continue;
        pal.Colors[std::size_t(n)].SetRGB(p.R, p.G, p.B);
        // Stops as soon as the palette is full: a 1-bit image takes only the first two distinct
        // colours met.
        if (++n == full)
            return;
    }
}
