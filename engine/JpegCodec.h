#pragma once
#include "engine/MyImage.h"

#include <QByteArray>
#include <QSize>
#include <cstddef>
#include <cstdint>

namespace glimt {

class ByteSource;

// JPEG through libjpeg-turbo. The library's errors come back as glimt::Error: its error
// handler jumps back only into a C-style function that owns no C++ object, and the wrapper
// around it turns the failure into an exception.

// Decodes a baseline, progressive or arithmetic-coded 8-bit JPEG (grey, YCbCr, RGB, CMYK or
// YCCK) to opaque RGB pixels. With a minimum size, the DCT scales the picture down by 1/2,
// 1/4 or 1/8 as far as the result stays at least minWidth x minHeight (thumbnails). Throws on
// malformed data, on 12-bit data and on pictures beyond the size limits.
TmyImage DecodeJpeg(const std::uint8_t* data, std::size_t size, int minWidth = 0, int minHeight = 0);

// Decodes only the top-left part of the picture, at most keepWidth x keepHeight pixels at full
// scale: rows below it are never decoded, columns right of it only as far as the decoder's
// blocks reach. The size limits apply to the picture as the file states it.
TmyImage DecodeJpegTopLeft(const std::uint8_t* data, std::size_t size, int keepWidth, int keepHeight);

// The picture's size from its header alone; false when the header cannot be read.
bool JpegDimensions(const std::uint8_t* data, std::size_t size, int& width, int& height);

// The same from a source (a file read where its parts lie), a window at a time: the segments
// before the frame that the decoder skips are not read, of the header no more than 1 MB is,
// and nothing past what the picture's scans can need (16 bytes a sample and 1 MB), which is
// taken as the picture's end. So a file far larger than its picture costs what the picture
// costs. A read of the source that fails throws glimt::Error.
TmyImage DecodeJpeg(ByteSource& source, int minWidth = 0, int minHeight = 0);
TmyImage DecodeJpegTopLeft(ByteSource& source, int keepWidth, int keepHeight);
// The picture's size from the header; throws glimt::Error saying what is wrong when the header
// cannot be read.
QSize ReadJpegSize(ByteSource& source);

// Encodes R, G, B of the image (alpha is ignored) as a baseline JPEG at quality 90.
QByteArray EncodeJpeg(const TmyImage& image);

} // namespace glimt
