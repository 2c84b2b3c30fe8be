#include "engine/AniCursor.h"

#include "engine/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace glimt {

namespace {

struct Chunk {
    char id[4] = {};
    std::uint64_t data = 0; // offset of the chunk's data
    std::uint64_t size = 0; // its stated size
    std::uint64_t End() const { return data + size + (size & 1); }
    bool Is(const char* fourcc) const { return std::memcmp(id, fourcc, 4) == 0; }
};

// The chunk header at `pos`, when it lies before `end`.
bool ChunkAt(ByteSource& source, std::uint64_t pos, std::uint64_t end, Chunk& c)
{
    if (pos > end || end - pos < 8)
        return false;
    const std::uint8_t* h = source.View(pos, 8);
    if (!h)
        return false;
    std::memcpy(c.id, h, 4);
    c.data = pos + 8;
    c.size = std::uint64_t(h[4]) | (std::uint64_t(h[5]) << 8) | (std::uint64_t(h[6]) << 16) | (std::uint64_t(h[7]) << 24);
    return true;
}

bool PrintableId(ByteSource& source, std::uint64_t pos)
{
    const std::uint8_t* id = source.View(pos, 4);
    return id && std::all_of(id, id + 4, [](std::uint8_t b) { return b >= 0x20 && b <= 0x7E; });
}

// Where the sub-chunks of a list really end: after the last one that fits in the list.
std::uint64_t SubChunksEnd(ByteSource& source, const Chunk& list, std::uint64_t end)
{
    const std::uint64_t listEnd = std::min(list.data + list.size, end);
    std::uint64_t pos = list.data + 4;
    Chunk sub;
    while (ChunkAt(source, pos, listEnd, sub) && sub.data + sub.size <= listEnd)
        pos = sub.End();
    return pos;
}

} // namespace

bool ReadAniFrames(ByteSource& source, std::vector<AniFrame>& frames)
{
    frames.clear();
    const std::uint8_t* head = source.View(0, 12);
    if (!head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "ACON", 4) != 0)
        return false;
    // The size the RIFF header states is not used: writers that misstate an inner size get it
    // wrong too, and the chunks can only end with the data anyway.
    const std::uint64_t end = source.Size();

    std::uint64_t pos = 12;
    Chunk c;
    // Every step moves at least 8 bytes on, so the walk ends with the data.
    while (ChunkAt(source, pos, end, c)) {
        std::uint64_t next = c.End();
        const bool isList = c.Is("LIST") && c.size >= 4;
        const std::uint8_t* type = isList ? source.View(c.data, 4) : nullptr;
        if (type && std::memcmp(type, "fram", 4) == 0) {
            const std::uint64_t listEnd = std::min(c.data + c.size, end);
            std::uint64_t at = c.data + 4;
            Chunk frame;
            while (ChunkAt(source, at, listEnd, frame)) {
                const bool whole = frame.data + frame.size <= listEnd;
                if (frame.Is("icon"))
                    frames.push_back({frame.data, frame.size, !whole});
                if (!whole)
                    break;
                at = frame.End();
            }
            return true;
        }
        if (isList && next + 8 <= end && !PrintableId(source, next)) {
            const std::uint64_t real = SubChunksEnd(source, c, end);
            if (PrintableId(source, real))
                next = real;
        }
        pos = next;
    }
    return true;
}

bool ReadAniFrames(ByteSource& source, std::vector<QByteArray>& frames)
{
    frames.clear();
    std::vector<AniFrame> found;
    if (!ReadAniFrames(source, found))
        return false;
    for (const AniFrame& f : found) {
        QByteArray bytes;
        if (f.CutShort || !source.Copy(f.Offset, f.Size, bytes))
            break;
        frames.push_back(std::move(bytes));
    }
    return true;
}

bool ReadAniFrames(const QByteArray& bytes, std::vector<QByteArray>& frames)
{
    MemorySource source(bytes);
    return ReadAniFrames(source, frames);
}

} // namespace glimt
