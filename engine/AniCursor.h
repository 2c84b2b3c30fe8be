#pragma once
#include <QByteArray>

#include <cstdint>
#include <vector>

namespace glimt {

class ByteSource;

// One "icon" chunk of an animated cursor: where its data lies in the file and how long the
// chunk says it is. The data is an icon or cursor file, read where it lies.
struct AniFrame {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    // The chunk runs past the end of its list or of the file: it is the last frame found, and
    // cannot be read.
    bool CutShort = false;
};

// The frames of an animated cursor (a RIFF file of form "ACON"): the "icon" chunks of its
// "fram" list, in file order. False when the bytes are not an animated cursor. Chunk sizes are
// checked against the size of the source (the RIFF header's own size is ignored, the chunks
// run to the end of the data) before anything is read: an "icon" chunk cut short ends the walk
// and is the last frame, marked CutShort. Some writers misstate the size of a list chunk: when
// the stated size leads to something that is not a chunk header but the list's own sub-chunks
// end at a chunk header, the walk goes on from there.
// Only the chunk headers on the way are read; a frame's data is not.
bool ReadAniFrames(ByteSource& source, std::vector<AniFrame>& frames);

// The whole frames' bytes (a frame cut short is left out).
bool ReadAniFrames(ByteSource& source, std::vector<QByteArray>& frames);
bool ReadAniFrames(const QByteArray& bytes, std::vector<QByteArray>& frames);

} // namespace glimt
