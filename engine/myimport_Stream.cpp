#include "engine/myimport_Stream.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glimt {

namespace {

// The windows of ResampleArea along one side: destination cell i covers the source span
// [i s/d, (i+1) s/d), measured in units of 1/d of a source cell, so that every shared length
// is a whole number. `shares` receives, for each source cell, the destination cells it lies in
// with the length it shares with each (the first and last cell of a window their part, the
// cells between the whole d).
void Shares(int source, int dest, std::vector<std::uint32_t>& start, std::vector<std::pair<int, std::uint64_t>>& shares)
{
    std::vector<std::vector<std::pair<int, std::uint64_t>>> byCell(static_cast<std::size_t>(source));
    const std::uint64_t s = std::uint64_t(source), d = std::uint64_t(dest);
    for (std::uint64_t i = 0; i < d; ++i) {
        const std::uint64_t low = i * s, high = (i + 1) * s;
        const std::uint64_t first = low / d, last = (high - 1) / d;
        for (std::uint64_t c = first; c <= last; ++c) {
            std::uint64_t weight = d;
            if (first == last)
                weight = s;
            else if (c == first)
                weight = (first + 1) * d - low;
            else if (c == last)
                weight = high - last * d;
            byCell[std::size_t(c)].emplace_back(int(i), weight);
        }
    }
    start.assign(std::size_t(source) + 1, 0);
    shares.clear();
    for (std::size_t c = 0; c < byCell.size(); ++c) {
        start[c] = std::uint32_t(shares.size());
        shares.insert(shares.end(), byCell[c].begin(), byCell[c].end());
    }
    start[byCell.size()] = std::uint32_t(shares.size());
}

// n / d rounded to the nearest, halves to even, as ResampleArea rounds.
std::uint8_t RoundHalfEven(std::uint64_t n, std::uint64_t d)
{
    std::uint64_t q = n / d;
    const std::uint64_t twice = 2 * (n % d);
    if (twice > d || (twice == d && (q & 1)))
        ++q;
    return std::uint8_t(std::min<std::uint64_t>(q, 255));
}

} // namespace

StreamResampler::StreamResampler(int sourceWidth, int sourceHeight, int width, int height)
    : m_sw(std::max(1, sourceWidth)), m_sh(std::max(1, sourceHeight)), m_dw(std::max(1, width)), m_dh(std::max(1, height))
{
    std::vector<std::pair<int, std::uint64_t>> shares;
    Shares(m_sw, m_dw, m_columnStart, shares);
    for (const auto& [index, weight] : shares)
        m_columnShares.push_back({index, weight});
    Shares(m_sh, m_dh, m_rowStart, shares);
    for (const auto& [index, weight] : shares)
        m_rowShares.push_back({index, weight});
    m_spans.assign(std::size_t(m_dw), Span{m_sw, -1, 0, 0});
    for (int x = 0; x < m_sw; ++x)
        for (std::uint32_t k = m_columnStart[std::size_t(x)]; k < m_columnStart[std::size_t(x) + 1]; ++k) {
            Span& span = m_spans[std::size_t(m_columnShares[k].index)];
            if (x < span.first) {
                span.first = x;
                span.firstWeight = m_columnShares[k].weight;
            }
            span.last = x;
            span.lastWeight = m_columnShares[k].weight;
        }
    m_sums.resize(std::size_t(m_dw) * std::size_t(m_dh));
    m_rowSums.resize(std::size_t(m_dw));
}

namespace {

// The plain sums of the pixels [from, to) of a row, every transparent pixel counted as
// (0, 0, 0, 0): R, G, B and A, and how many pixels are visible. A window is at most 32768 pixels
// wide, so the sums fit 32 bits.
struct VisibleSums {
    std::uint32_t channel[4] = {0, 0, 0, 0};
    std::uint32_t visible = 0;
};

VisibleSums SumVisible(const TmyPixel* pixels, int from, int to)
{
    VisibleSums out;
    int x = from;
#if defined(__SSE2__)
    // Four pixels at a time: a pixel whose alpha byte is 0 is cleared, the bytes are summed in
    // 16-bit lanes (two pixels a lane pair) for up to 128 steps, then into 32-bit lanes.
    const __m128i zero = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(int(0xFF000000u)), one = _mm_set1_epi32(1);
    __m128i total = zero, visible = zero;
    while (to - x >= 4) {
        const int steps = std::min((to - x) / 4, 128);
        __m128i lanes = zero;
        for (int k = 0; k < steps; ++k, x += 4) {
            static_assert(sizeof(TmyPixel) == 4, "a pixel is four bytes R, G, B, A");
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
            const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, alphaMask), zero);
            const __m128i kept = _mm_andnot_si128(clear, v);
            visible = _mm_add_epi32(visible, _mm_add_epi32(one, clear));
            lanes = _mm_add_epi16(lanes, _mm_add_epi16(_mm_unpacklo_epi8(kept, zero), _mm_unpackhi_epi8(kept, zero)));
        }
        total = _mm_add_epi32(total, _mm_add_epi32(_mm_unpacklo_epi16(lanes, zero), _mm_unpackhi_epi16(lanes, zero)));
    }
    alignas(16) std::uint32_t t[4], v[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(t), total);
    _mm_store_si128(reinterpret_cast<__m128i*>(v), visible);
    for (int c = 0; c < 4; ++c)
        out.channel[c] = t[c];
    out.visible = v[0] + v[1] + v[2] + v[3];
#endif
    for (; x < to; ++x) {
        const TmyPixel& p = pixels[x];
        if (p.A == 0)
            continue;
        out.channel[0] += p.R;
        out.channel[1] += p.G;
        out.channel[2] += p.B;
        out.channel[3] += p.A;
        ++out.visible;
    }
    return out;
}

} // namespace

// One pixel into the sums of a window it has `weight` of.
inline void StreamResampler::AddCell(Sums& s, const TmyPixel& p, std::uint64_t weight)
{
    if (p.A == 0) {
        ++s.hiddenCells;
        s.hiddenArea += weight;
        return;
    }
    s.weighted[0] += weight * p.R;
    s.weighted[1] += weight * p.G;
    s.weighted[2] += weight * p.B;
    s.weighted[3] += weight * p.A;
    s.visible[0] += p.R;
    s.visible[1] += p.G;
    s.visible[2] += p.B;
    ++s.visibleCells;
}

void StreamResampler::AddPixels(int y, int x0, int dx, const TmyPixel* pixels, int count)
{
    if (y < 0 || y >= m_sh || x0 < 0 || x0 >= m_sw || dx < 1 || count < 1)
        return;
    count = std::min<int>(count, (m_sw - 1 - x0) / dx + 1);
    if (x0 == 0 && dx == 1 && count == m_sw) {
        AddWholeRow(pixels);
    } else {
        std::fill(m_rowSums.begin(), m_rowSums.end(), Sums{});
        // The row across the destination's columns first, then into the destination rows it
        // lies in.
        for (int k = 0, x = x0; k < count; ++k, x += dx) {
            const Share* share = m_columnShares.data() + m_columnStart[std::size_t(x)];
            const Share* end = m_columnShares.data() + m_columnStart[std::size_t(x) + 1];
            for (; share < end; ++share)
                AddCell(m_rowSums[std::size_t(share->index)], pixels[k], share->weight);
        }
    }
    AddRow(y);
}

void StreamResampler::AddWholeRow(const TmyPixel* pixels)
{
    // A window's cells between its first and its last lie in it whole (weight m_dw): they are
    // summed plainly, and the two at its ends on their own.
    const std::uint64_t inside = std::uint64_t(m_dw);
    for (int i = 0; i < m_dw; ++i) {
        const Span& span = m_spans[std::size_t(i)];
        const int between = std::max(0, span.last - span.first - 1);
        const VisibleSums plain = between > 0 ? SumVisible(pixels, span.first + 1, span.last) : VisibleSums{};
        Sums& s = m_rowSums[std::size_t(i)];
        for (int c = 0; c < 4; ++c)
            s.weighted[c] = inside * plain.channel[c];
        for (int c = 0; c < 3; ++c)
            s.visible[c] = plain.channel[c];
        s.visibleCells = plain.visible;
        s.hiddenCells = std::uint64_t(between) - plain.visible;
        s.hiddenArea = inside * s.hiddenCells;
        AddCell(s, pixels[span.first], span.firstWeight);
        if (span.last > span.first)
            AddCell(s, pixels[span.last], span.lastWeight);
    }
}

void StreamResampler::AddRow(int y)
{
    const Share* share = m_rowShares.data() + m_rowStart[std::size_t(y)];
    const Share* end = m_rowShares.data() + m_rowStart[std::size_t(y) + 1];
    for (; share < end; ++share) {
        const std::uint64_t h = share->weight;
        Sums* out = m_sums.data() + std::size_t(share->index) * std::size_t(m_dw);
        for (int i = 0; i < m_dw; ++i) {
            const Sums& r = m_rowSums[std::size_t(i)];
            Sums& s = out[i];
            for (int c = 0; c < 4; ++c)
                s.weighted[c] += h * r.weighted[c];
            for (int c = 0; c < 3; ++c)
                s.visible[c] += r.visible[c];
            s.visibleCells += r.visibleCells;
            s.hiddenCells += r.hiddenCells;
            s.hiddenArea += h * r.hiddenArea;
        }
    }
}

TmyImage StreamResampler::Result() const
{
    TmyImage out(m_dh, m_dw);
    const std::uint64_t total = std::uint64_t(m_sw) * std::uint64_t(m_sh);
    for (int j = 0; j < m_dh; ++j) {
        TmyPixel* row = out.Row(j);
        for (int i = 0; i < m_dw; ++i) {
            const Sums& s = m_sums[std::size_t(j) * std::size_t(m_dw) + std::size_t(i)];
            std::uint64_t v[4] = {s.weighted[0], s.weighted[1], s.weighted[2], s.weighted[3]};
            // A transparent cell adds the plain mean of the window's visible cells (div) over
            // its share of the area, not a colour of its own.
            if (s.hiddenCells > 0 && v[3] != 0)
                for (int c = 0; c < 3; ++c)
                    v[c] += s.visible[c] / s.visibleCells * s.hiddenArea;
            row[i] = TmyPixel::CreateRGBA(RoundHalfEven(v[0], total), RoundHalfEven(v[1], total),
                                          RoundHalfEven(v[2], total), RoundHalfEven(v[3], total));
        }
    }
    return out;
}

void PngResampleSink::Begin(int width, int height, bool)
{
    m_resampler = std::make_unique<StreamResampler>(width, height, m_width, m_height);
}

void PngResampleSink::Pixels(int y, int x0, int dx, const TmyPixel* pixels, int count)
{
    m_resampler->AddPixels(y, x0, dx, pixels, count);
}

void PngTopLeftSink::Begin(int width, int height, bool interlaced)
{
    m_picture = TmyImage(std::min(height, m_height), std::min(width, m_width));
    m_interlaced = interlaced;
    m_rowsDone = 0;
}

void PngTopLeftSink::Pixels(int y, int x0, int dx, const TmyPixel* pixels, int count)
{
    if (y >= m_picture.Height())
        return;
    TmyPixel* row = m_picture.Row(y);
    for (int k = 0, x = x0; k < count && x < m_picture.Width(); ++k, x += dx)
        row[x] = pixels[k].A == 0 ? TmyPixel{} : pixels[k];
    if (!m_interlaced)
        m_rowsDone = y + 1;
}

bool PngTopLeftSink::Full() const
{
    return !m_interlaced && m_rowsDone >= m_picture.Height();
}

} // namespace glimt
