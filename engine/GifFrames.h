#pragma once
#include "engine/GifCodec.h"
#include "engine/MyImage.h"

#include <functional>
#include <optional>
#include <vector>

namespace glimt {

// Which pixels of the logical screen a picture of it is made of: picture pixel (i, j) shows
// screen pixel (Columns[i], Rows[j]). Both lists ascend. The whole screen, or a sample of it
// for a small picture (a thumbnail), so that a picture costs what it shows and not what the
// screen measures.
struct GifSampling {
    std::vector<int> Columns;
    std::vector<int> Rows;
    // Every pixel of the screen.
    static GifSampling Whole(const GifPicture& gif);
    // At most `side` pixels on the longer side, the screen's proportions kept; the whole screen
    // when it is no larger. Each picture pixel shows the screen pixel at its centre.
    static GifSampling Fitting(const GifPicture& gif, int side);
    // The top-left width x height pixels of the screen (as much of them as the screen has): what
    // a crop keeps.
    static GifSampling TopLeft(const GifPicture& gif, int width, int height);
    // For a picture that is then resampled to width x height: the whole screen, or, along a
    // side longer than ReductionSamples times the result's, that many samples a result pixel,
    // evenly spread, so that the picture costs what the result shows.
    static GifSampling Reduced(const GifPicture& gif, int width, int height);
    static constexpr int ReductionSamples = 8;
};

// Plays a GIF's frames onto one picture of the sampled screen that starts as (0, 0, 0, 0), as a
// viewer shows them: a frame is drawn, and before the next one its disposal is applied. Beside
// the picture it keeps only, for a frame that restores what lay under it, that part of the
// picture. The frame picker's tiles and the documents it makes both come from here, so a tile
// shows what its frame imports.
class GifComposer {
public:
    GifComposer(const GifPicture& gif, GifSampling sampling);

    // Draws frame `frame` once, at its own offset: every pixel it paints (an index that is not
    // the transparent one and that its colour table holds) takes the table's colour with alpha
    // 255; every other pixel keeps what it had. `thenDispose`: Dispose(frame) may follow, so a
    // frame that restores keeps what lies under it (false for the last frame of a picture).
    // Throws std::out_of_range for a frame the GIF does not have.
    void Draw(int frame, bool thenDispose = true);
    // The disposal of frame `frame` (the one drawn last): 2 clears its rectangle to
    // (0, 0, 0, 0), 3 puts back what lay there before it was drawn; others keep the picture.
    void Dispose(int frame);
    // Back to (0, 0, 0, 0) everywhere.
    void Clear();
    // Goes on from `picture` (one this composer made, of its sampling) as between two frames:
    // the next frame is drawn over it.
    void Restore(TmyImage picture);
    const TmyImage& Picture() const { return m_picture; }
    TmyImage TakePicture() { return std::move(m_picture); }

private:
    // The picture columns and rows that frame `f` covers: [i0, i1) x [j0, j1).
    struct Span {
        int i0, i1, j0, j1;
    };
    Span Covered(const GifFrame& f) const;

    const GifPicture& m_gif;
    GifSampling m_sampling;
    TmyImage m_picture;
    TmyImage m_under;        // the part under the last frame drawn, when it restores
    int m_underFrame = -1;   // which frame m_under belongs to
};

// The pictures of a GIF's frames asked for in any order, each what ComposeGifFrames(gif, k,
// overimpose, sampling) gives, without playing every frame before k again for each: while the
// frames are played, the picture is kept at every Interval()-th frame (an interval so long
// that the kept pictures take at most `budgetBytes` together), and a picture asked for right
// after an earlier one goes on from where that one stopped. So a picture costs at most
// Interval() frames drawn beyond its own, and asking for frames in ascending order costs one
// frame each. The GIF must outlive the sequence.
class GifFrameSequence {
public:
    GifFrameSequence(const GifPicture& gif, bool overimpose, GifSampling sampling, std::size_t budgetBytes = 32u << 20);

    // The picture shown at frame `frame`. Throws std::out_of_range for a frame the GIF lacks.
    TmyImage Picture(int frame);
    int Interval() const { return m_interval; }
    // How many frames have been drawn so far (what the pictures cost).
    std::int64_t FramesDrawn() const { return m_drawn; }

private:
    const GifPicture& m_gif;
    bool m_overimpose;
    GifComposer m_composer;
    int m_interval = 1;
    // The frame the composer's picture waits for (every earlier one played and disposed); -1
    // when its picture is of no use to go on from.
    int m_next = -1;
    // Kept pictures: number s is the picture before frame s * m_interval is drawn.
    std::vector<std::optional<TmyImage>> m_kept;
    std::int64_t m_drawn = 0;
};

// Draws frame `frameIndex` of the GIF onto `bitmap` (which has the logical screen's size), as
// GifComposer::Draw does.
void ComposeGifFrame(TmyImage& bitmap, const GifPicture& gif, int frameIndex);

// The picture shown at frame `frameIndex`: with `overimpose`, frames 0 to frameIndex are drawn
// in turn with each earlier frame's disposal applied before the next one; without, only that
// frame is drawn.
TmyImage ComposeGifFrames(const GifPicture& gif, int frameIndex, bool overimpose, const GifSampling& sampling);
TmyImage ComposeGifFrames(const GifPicture& gif, int frameIndex, bool overimpose);

// The pictures of every frame in order, in one pass over the frames: `shown`(k, picture) gets
// what ComposeGifFrames(gif, k, overimpose, sampling) gives.
void ForEachGifFrame(const GifPicture& gif, bool overimpose, const GifSampling& sampling,
                     const std::function<void(int frame, const TmyImage& picture)>& shown);

} // namespace glimt
