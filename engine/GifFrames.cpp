/*
 * Turns decoded GIF frames into pictures of the logical screen, whole or sampled. A GifSampling
 * lists which screen columns and rows a picture shows, Within maps a frame's rectangle onto a span
 * of those lists, and DrawInto paints that span from the frame's indices. GifComposer keeps one
 * picture of a sampling and draws frames and applies their disposals in play order. It saves the
 * covered part only when a disposal-3 frame is about to be disposed. GifFrameSequence drives one
 * composer and keeps pictures at fixed intervals for access in any order, while ComposeGifFrames
 * and ForEachGifFrame replay from frame 0 with a fresh composer.
 */
#include "engine/GifFrames.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace glimt {

namespace {

const GifFrame& FrameAt(const GifPicture& gif, int frameIndex)
{
    // Public entry points call this first, so a bad index throws before any picture is touched;
    // the negative check comes before the unsigned cast.
    if (frameIndex < 0 || std::size_t(frameIndex) >= gif.Frames.size())
        throw std::out_of_range("GIF frame index");
    return gif.Frames[std::size_t(frameIndex)];
}

// The positions 0..count-1 of a sample of `n` screen pixels (n >= count): each picture pixel
// takes the screen pixel at its centre.
std::vector<int> Sample(int n, int count)
{
    std::vector<int> at(std::size_t(std::max(count, 1)));
    for (std::size_t i = 0; i < at.size(); ++i)
        at[i] = int((2 * std::int64_t(i) + 1) * n / (2 * std::int64_t(at.size())));
    return at;
}

std::vector<int> Every(int n)
{
    // An empty screen side still gives one position, 0, so every sampling has at least one column
    // and one row.
    std::vector<int> at(std::size_t(std::max(n, 1)));
    for (std::size_t i = 0; i < at.size(); ++i)
        at[i] = int(i);
    return at;
}

// The entries of the ascending list `at` that lie in [from, from + length).
std::pair<int, int> Within(const std::vector<int>& at, std::int64_t from, std::int64_t length)
{
    // lo is the first entry not below `from` and hi the first not below from + length, in 64 bits,
    // so the pair is an index range: for 1, 3, 6, 8 with from 2 and length 5 it is [1, 3), the
    // entries 3 and 6.
    const auto lo = std::lower_bound(at.begin(), at.end(), from, [](int a, std::int64_t b) { return a < b; });
    const auto hi = std::lower_bound(lo, at.end(), from + length, [](int a, std::int64_t b) { return a < b; });
    return {int(lo - at.begin()), int(hi - at.begin())};
}

void DrawInto(TmyImage& picture, const GifSampling& s, const GifFrame& f, int i0, int i1, int j0, int j1)
{
    const std::size_t width = std::size_t(std::max(f.Width, 0));
    // A frame without width, or with more indices than its rectangle, draws nothing; otherwise
    // every held row has Width indices, so the reads below stay inside Indices.
    if (width == 0 || f.Indices.size() > width * std::size_t(std::max(f.Height, 0)))
        return;
    // Rows past the ones the data reached are index 0.
    const std::size_t rowsHeld = f.Indices.size() / width;
    // Rows after the data are painted in colour 0 only when 0 is not transparent and the table has
    // an entry; with 25 indices at width 10, rowsHeld is 2.
    const bool zeroPaints = f.TransparentIndex != 0 && !f.Colors.empty();
    for (int j = j0; j < j1; ++j) {
        // j lies in the span Within gave, so the screen row minus Top is a row of the frame, and
        // the same holds for the columns below.
        const std::size_t row = std::size_t(s.Rows[std::size_t(j)] - f.Top);
        TmyPixel* dst = picture.Row(j);
        if (row >= rowsHeld) {
            if (zeroPaints)
                std::fill(dst + i0, dst + i1, TmyPixel::CreateRGBA(f.Colors[0].R, f.Colors[0].G, f.Colors[0].B, 255));
            continue;
        }
        const std::uint8_t* src = f.Indices.data() + row * width;
        for (int i = i0; i < i1; ++i) {
            const int index = src[s.Columns[std::size_t(i)] - f.Left];
            // An index outside the table is skipped like the transparent one, so the pixel keeps
            // what earlier frames left there.
            if (index == f.TransparentIndex || std::size_t(index) >= f.Colors.size())
                continue;
            const TmyPixel& colour = f.Colors[std::size_t(index)];
            dst[i] = TmyPixel::CreateRGBA(colour.R, colour.G, colour.B, 255);
        }
    }
}

} // namespace

GifSampling GifSampling::Whole(const GifPicture& gif)
{
    return {Every(gif.ScreenWidth), Every(gif.ScreenHeight)};
}

GifSampling GifSampling::Fitting(const GifPicture& gif, int side)
{
    const int w = std::max(gif.ScreenWidth, 1), h = std::max(gif.ScreenHeight, 1);
    side = std::max(side, 1);
    if (w <= side && h <= side)
        return Whole(gif);
    const std::int64_t longer = std::max(w, h);
    // Rounded to nearest and at least 1: a 300 x 200 screen with side 100 gives 100 x 67 samples;
    // std::min keeps each count within the screen.
    const int cw = int(std::max<std::int64_t>(1, (std::int64_t(w) * side + longer / 2) / longer));
    const int ch = int(std::max<std::int64_t>(1, (std::int64_t(h) * side + longer / 2) / longer));
    return {Sample(w, std::min(cw, w)), Sample(h, std::min(ch, h))};
}

GifSampling GifSampling::TopLeft(const GifPicture& gif, int width, int height)
{
    // Each side is clamped between 1 and the screen's size, so a crop larger than the screen gets
    // the whole screen.
    return {Every(std::clamp(width, 1, std::max(gif.ScreenWidth, 1))), Every(std::clamp(height, 1, std::max(gif.ScreenHeight, 1)))};
}

GifSampling GifSampling::Reduced(const GifPicture& gif, int width, int height)
{
    const int w = std::max(gif.ScreenWidth, 1), h = std::max(gif.ScreenHeight, 1);
    const auto axis = [](int n, int least) {
        const std::int64_t count = std::int64_t(std::max(least, 1)) * ReductionSamples;
        // Along a side, least * ReductionSamples samples are taken unless that reaches the side's
        // length: a 4000-pixel side with result 100 takes 800 samples, with result 600 it takes
        // all 4000.
        return count >= n ? Every(n) : Sample(n, int(count));
    };
    return {axis(w, width), axis(h, height)};
}

GifComposer::GifComposer(const GifPicture& gif, GifSampling sampling)
    : m_gif(gif)
    , m_sampling(std::move(sampling))
    , m_picture(int(m_sampling.Rows.size()), int(m_sampling.Columns.size()))
{
}

GifComposer::Span GifComposer::Covered(const GifFrame& f) const
{
    const auto [i0, i1] = Within(m_sampling.Columns, f.Left, f.Width);
    const auto [j0, j1] = Within(m_sampling.Rows, f.Top, f.Height);
    return {i0, i1, j0, j1};
}

void GifComposer::Draw(int frame, bool thenDispose)
{
    const GifFrame& f = FrameAt(m_gif, frame);
    const Span c = Covered(f);
    // Any saved area is dropped first, so Dispose restores only for the frame drawn last, and only
    // if that draw saved it.
    m_underFrame = -1;
    m_under = TmyImage();
    if (thenDispose && f.Disposal == 3 && c.i1 > c.i0 && c.j1 > c.j0) {
        // The saved area has the span's size; its row 0 is picture row j0.
        m_under = TmyImage(c.j1 - c.j0, c.i1 - c.i0);
        for (int j = c.j0; j < c.j1; ++j)
            std::copy(m_picture.Row(j) + c.i0, m_picture.Row(j) + c.i1, m_under.Row(j - c.j0));
        m_underFrame = frame;
    }
    DrawInto(m_picture, m_sampling, f, c.i0, c.i1, c.j0, c.j1);
}

void GifComposer::Dispose(int frame)
{
    const GifFrame& f = FrameAt(m_gif, frame);
    const Span c = Covered(f);
    if (f.Disposal == 2) {
        for (int j = c.j0; j < c.j1; ++j)
            std::fill(m_picture.Row(j) + c.i0, m_picture.Row(j) + c.i1, TmyPixel{});
    } else if (f.Disposal == 3 && m_underFrame == frame) {
        for (int j = c.j0; j < c.j1; ++j)
            std::copy(m_under.Row(j - c.j0), m_under.Row(j - c.j0) + (c.i1 - c.i0), m_picture.Row(j) + c.i0);
    }
    m_underFrame = -1;
    m_under = TmyImage();
}

void GifComposer::Clear()
{
    m_picture.Fill(TmyPixel{});
    m_underFrame = -1;
}

void GifComposer::Restore(TmyImage picture)
{
    m_picture = std::move(picture);
    m_underFrame = -1;
    m_under = TmyImage();
}

GifFrameSequence::GifFrameSequence(const GifPicture& gif, bool overimpose, GifSampling sampling, std::size_t budgetBytes)
    : m_gif(gif)
    , m_overimpose(overimpose)
    , m_composer(gif, std::move(sampling))
{
    const std::uint64_t frames = gif.Frames.size();
    const std::uint64_t pictureBytes = std::uint64_t(m_composer.Picture().Width()) * std::uint64_t(m_composer.Picture().Height())
        * sizeof(TmyPixel);
    // At least 16 frames apart: tiny pictures are not worth keeping more often.
    const std::uint64_t budget = std::max<std::uint64_t>(budgetBytes, 1);
    // Frames times picture bytes over the budget, rounded up, then clamped between 16 and the
    // frame count: 1000 frames of 1 MB with 32 MB gives 32. A budget of 0 counts as 1 byte.
    m_interval = int(std::clamp<std::uint64_t>((frames * pictureBytes + budget - 1) / budget, 16, std::max<std::uint64_t>(frames, 16)));
    // One slot for each multiple of the interval from 0 up to the frame count: 1000 / 32 + 1 gives
    // 32 slots.
    const std::size_t keptCount = std::size_t(frames / std::uint64_t(m_interval) + 1);
    m_kept.resize(keptCount);
}

TmyImage GifFrameSequence::Picture(int frame)
{
    FrameAt(m_gif, frame);
    // Without overimpose a frame depends on nothing before it, so neither kept pictures nor m_next
    // are used.
    if (!m_overimpose) {
        m_composer.Clear();
        m_composer.Draw(frame, false);
        ++m_drawn;
        return m_composer.Picture();
    }
    // From the nearest kept picture at or before the frame, unless the composer is nearer.
    std::size_t slot = std::size_t(frame / m_interval);
    // Steps back to the nearest filled slot: frame 40 at interval 16 tries slots 2, 1, then 0.
    while (slot > 0 && !m_kept[slot])
        --slot;
    const int keptAt = int(slot) * m_interval;
    // The composer goes on only when it waits at a frame between keptAt and the one asked: at
    // m_next 35, frame 40 draws 35 to 39; a request for frame 30 instead starts again from slot
    // 1's picture or a cleared one.
    if (m_next < 0 || m_next > frame || m_next < keptAt) {
        if (m_kept[slot])
            m_composer.Restore(*m_kept[slot]);
        else
            m_composer.Clear(); // slot 0: the empty picture before the first frame
        m_next = keptAt;
    }
    const auto keep = [this] {
        const std::size_t s = std::size_t(m_next / m_interval);
        // A slot gets the picture before its frame is drawn, once, as frames are played past it.
        if (m_next % m_interval == 0 && !m_kept[s])
            m_kept[s] = m_composer.Picture();
    };
    for (; m_next < frame; ++m_next) {
        keep();
        m_composer.Draw(m_next);
        m_composer.Dispose(m_next);
        ++m_drawn;
    }
    keep();
    m_composer.Draw(frame);
    ++m_drawn;
    // Copied before the frame's disposal, which shows only from the next frame on; m_next then
    // makes an ascending request cost one draw.
    TmyImage picture = m_composer.Picture();
    m_composer.Dispose(frame);
    m_next = frame + 1;
    return picture;
}

void ComposeGifFrame(TmyImage& bitmap, const GifPicture& gif, int frameIndex)
{
    const GifFrame& f = FrameAt(gif, frameIndex);
    // The bitmap's own size bounds the frame, whatever the screen says.
    const GifSampling s{Every(bitmap.Width()), Every(bitmap.Height())};
    const auto [i0, i1] = Within(s.Columns, f.Left, f.Width);
    const auto [j0, j1] = Within(s.Rows, f.Top, f.Height);
    DrawInto(bitmap, s, f, i0, i1, j0, j1);
}

TmyImage ComposeGifFrames(const GifPicture& gif, int frameIndex, bool overimpose, const GifSampling& sampling)
{
    FrameAt(gif, frameIndex);
    GifComposer composer(gif, sampling);
    // Without overimpose the loop is empty and only the asked frame is drawn on the empty picture.
    for (int k = overimpose ? 0 : frameIndex; k < frameIndex; ++k) {
        composer.Draw(k);
        composer.Dispose(k);
    }
    // No Dispose follows, so nothing is saved under the last frame; TakePicture moves the picture
    // out of a composer that ends here.
    composer.Draw(frameIndex, false);
    return composer.TakePicture();
}

TmyImage ComposeGifFrames(const GifPicture& gif, int frameIndex, bool overimpose)
{
    return ComposeGifFrames(gif, frameIndex, overimpose, GifSampling::Whole(gif));
}

void ForEachGifFrame(const GifPicture& gif, bool overimpose, const GifSampling& sampling,
                     const std::function<void(int frame, const TmyImage& picture)>& shown)
{
    GifComposer composer(gif, sampling);
    const int frames = int(gif.Frames.size());
    for (int k = 0; k < frames; ++k) {
        if (!overimpose)
            composer.Clear();
        // Disposal matters only when a later frame is drawn over the result, so the last frame and
        // frames drawn alone save nothing.
        const bool more = overimpose && k + 1 < frames;
        composer.Draw(k, more);
        // The callback gets the picture before disposal, by reference to the composer's own
        // picture, which changes once the callback returns.
        shown(k, composer.Picture());
        if (more)
            composer.Dispose(k);
    }
}

} // namespace glimt
