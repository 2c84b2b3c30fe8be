#pragma once
#include "engine/MyImage.h"
#include "engine/PngCodec.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace glimt {

// The area-averaging resample of TmyAdjustments::ResampleArea for a picture that is never held
// whole: its pixels come in any order, each once, and are summed at once into the destination
// pixels they cover. The result is the same, byte for byte, as ResampleArea of the whole
// picture: every destination pixel is the same sum of whole numbers (the weights of the cells
// it shares with the picture), with the same fill colour for the transparent cells of its
// window, divided and rounded the same way. Costs the destination's size in sums (80 bytes a
// pixel) and a row of the picture, whatever the picture's size.
class StreamResampler {
public:
    // A picture of sourceWidth x sourceHeight into width x height (all at least 1).
    StreamResampler(int sourceWidth, int sourceHeight, int width, int height);

    // `count` pixels of row y at columns x0, x0 + dx, ...: whole rows (x0 0, dx 1) or the
    // rows of an interlaced picture's passes. Pixels outside the picture are ignored.
    void AddPixels(int y, int x0, int dx, const TmyPixel* pixels, int count);
    // The resampled picture, once every pixel was added.
    TmyImage Result() const;

private:
    // What the cells of one destination pixel's window add up to.
    struct Sums {
        std::uint64_t weighted[4] = {0, 0, 0, 0}; // R, G, B, A weighted by the shared area; 0 for transparent cells
        std::uint64_t visible[3] = {0, 0, 0};     // plain R, G, B of the visible cells
        std::uint64_t visibleCells = 0;
        std::uint64_t hiddenCells = 0;            // transparent cells
        std::uint64_t hiddenArea = 0;             // their shared area
    };
    // A source column's (or row's) share of a destination column (or row).
    struct Share {
        int index;
        std::uint64_t weight;
    };

    // One pixel into the sums of a window it has `weight` of.
    static void AddCell(Sums& s, const TmyPixel& p, std::uint64_t weight);
    // A whole row, a destination column at a time: the pixels a window holds whole are summed
    // plainly (several at once), the two at its ends weighted.
    void AddWholeRow(const TmyPixel* pixels);
    // The row's sums into the destination rows source row y lies in.
    void AddRow(int y);

    int m_sw, m_sh, m_dw, m_dh;
    // The destination columns source column x lies in: m_columnShares[m_columnStart[x]] up to
    // m_columnShares[m_columnStart[x + 1]]; likewise for the rows.
    std::vector<std::uint32_t> m_columnStart, m_rowStart;
    std::vector<Share> m_columnShares, m_rowShares;
    // Destination column i covers source columns m_spans[i].first to .last, sharing the first
    // and the last (when they differ) in part and the ones between whole (m_dw).
    struct Span {
        int first, last;
        std::uint64_t firstWeight, lastWeight;
    };
    std::vector<Span> m_spans;
    std::vector<Sums> m_sums;      // m_dw x m_dh
    std::vector<Sums> m_rowSums;   // one source row reduced to the destination's columns
};

// A PNG's pixels resampled as they are read (the resize of an import, a thumbnail).
class PngResampleSink final : public PngRowSink {
public:
    PngResampleSink(int width, int height) : m_width(width), m_height(height) {}
    void Begin(int width, int height, bool interlaced) override;
    void Pixels(int y, int x0, int dx, const TmyPixel* pixels, int count) override;
    TmyImage Result() const { return m_resampler ? m_resampler->Result() : TmyImage(); }

private:
    int m_width, m_height;
    std::unique_ptr<StreamResampler> m_resampler;
};

// The top-left part of a PNG of at most width x height pixels (what a crop keeps), with the
// colour of every fully transparent pixel cleared. Reading stops below the part kept when the
// picture is not interlaced.
class PngTopLeftSink final : public PngRowSink {
public:
    PngTopLeftSink(int width, int height) : m_width(width), m_height(height) {}
    void Begin(int width, int height, bool interlaced) override;
    void Pixels(int y, int x0, int dx, const TmyPixel* pixels, int count) override;
    bool Full() const override;
    TmyImage& Picture() { return m_picture; }

private:
    int m_width, m_height;
    TmyImage m_picture;
    bool m_interlaced = false;
    int m_rowsDone = 0;
};

} // namespace glimt
